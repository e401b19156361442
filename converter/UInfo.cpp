/*
 * Builds the start-up info dialog: a fixed-size box centred on the desktop with no border icons,
 * holding a 420×420 picture loaded from bytes linked into the program, above two centred labels. A
 * 4000 ms timer starts in the constructor and closes the window once. FormClose stops the timer
 * and asks for the form to be freed, so the dialog is released whether the timer or the operator
 * closes it.
 */
#include "converter/UInfo.h"

#include <cstddef>

namespace pellix {

// The picture compiled in from info.jpg (InfoPicture.cpp, generated at build time).
extern const unsigned char InfoPictureData[];
extern const std::size_t InfoPictureSize;

TInfo::TInfo(platform::Application& app) : Form(app) {
    setCaption("Vexo Manager");
    setBorderStyle(platform::BorderStyle::Dialog);
    setBorderIcons(0);
    setPosition(platform::FormPosition::DesktopCenter);
    setClientSize(428, 462);   // the picture and the two lines below it
    InfoImage.setWidth(420);
    InfoImage.setHeight(420);
    InfoImage.loadFromMemory(InfoPictureData, InfoPictureSize);
    DorvikdxfLabel.setAlignment(platform::Alignment::Center);
    DorvikdxfLabel.setFontBold(true);
    VersionLabel.setAlignment(platform::Alignment::Center);
    InfoTimer.setInterval(4000);
    InfoTimer.setOnTimer(platform::guard([this] { InfoTimerTimer(); }));
    InfoTimer.setEnabled(true);
    OnClose = [this](platform::Control&, platform::CloseAction& action) { FormClose(action); };
    created();
}

void TInfo::InfoTimerTimer() {
    // The timer is disabled before Close so it cannot fire a second time while the window is
    // closing.
    InfoTimer.setEnabled(false);
    Close();
}

void TInfo::FormClose(platform::CloseAction& action) {
    InfoTimer.setEnabled(false);
    // Free makes the dialog release itself once it has closed.
    action = platform::CloseAction::Free;
}

} // namespace pellix
