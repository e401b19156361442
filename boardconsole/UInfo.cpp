/*
 * Supplies the Quorvel splash layout and builds a splash window from any SplashDesign: the client
 * size, the image bounds, the JPEG decoded from memory, and a 2000 ms timer that closes the window
 * through the console's pointer. Closing frees the window, and the destructor clears the pointer.
 */
#include "boardconsole/UInfo.h"

namespace boardconsole {

extern const std::uint8_t QuorvelSplashJpeg[];
extern const std::size_t QuorvelSplashJpegSize;

SplashDesign QuorvelSplash()
{
    SplashDesign d;
    d.clientWidth = 497;
    d.clientHeight = 223;
    d.imageLeft = 8;
    d.imageTop = 32;
    d.imageWidth = 489;
    d.imageHeight = 129;
    d.jpeg = QuorvelSplashJpeg;
    d.jpegSize = QuorvelSplashJpegSize;
    return d;
}

TInfo::TInfo(platform::Application& app, const SplashDesign& design, TInfo*& reference)
    : Form(app), FReference(reference)
{
    setCaption("Info");
    setBorderStyle(platform::BorderStyle::Dialog);
    setBorderIcons(0);
    setPosition(platform::FormPosition::DesktopCenter);
    setBackColor(platform::clHighlightText);
    setClientSize(design.clientWidth, design.clientHeight);
    Image1.setBounds(design.imageLeft, design.imageTop, design.imageWidth, design.imageHeight);
    // A null picture or a failed decode still leaves the window up. pictureError then keeps the
    // decoder's message, or "no picture" when the decoder gave none.
    if (!design.jpeg || !Image1.loadFromMemory(design.jpeg, design.jpegSize, &FPictureError)) {
        if (FPictureError.empty())
            FPictureError = "no picture";
    }
    InfoTimer.setInterval(2000);
    InfoTimer.setOnTimer(platform::guard([this] { InfoTimerTimer(); }));
    InfoTimer.setEnabled(true);
    OnClose = [this](platform::Control& Sender, platform::CloseAction& Action) { FormClose(Sender, Action); };
    created();
}

TInfo::~TInfo()
{
    if (FReference == this)
        FReference = nullptr;
}

// Disabling the timer first makes it fire once. The close goes through the pointer, so nothing is
// closed once that pointer has been cleared.
void TInfo::InfoTimerTimer()
{
    InfoTimer.setEnabled(false);
    if (FReference)
        FReference->Close();
}

void TInfo::FormClose(platform::Control&, platform::CloseAction& Action)
{
    Action = platform::CloseAction::Free;
}

} // namespace boardconsole
