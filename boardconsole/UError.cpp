/*
 * Lays out a fixed, stay-on-top dialog with one red centred message and handles its close. On
 * close the window asks to be freed, calls the main window's callback and clears the console's
 * pointer while that pointer still names this window.
 */
#include "boardconsole/UError.h"

namespace boardconsole {

TErrorForm::TErrorForm(platform::Application& app, std::function<void()> setConnectionOk, TErrorForm*& reference)
    : Form(app), FSetConnectionOk(std::move(setConnectionOk)), FReference(reference)
{
    setCaption("Communication error");
    setBorderStyle(platform::BorderStyle::Dialog);
    setBorderIcons(platform::biSystemMenu);
    setStayOnTop(true);
    setPosition(platform::FormPosition::MainFormCenter);
    setClientSize(271, 94);
    ErrorLabel.setBounds(40, 32, 182, 24);
    ErrorLabel.setFontHeight(19);
    ErrorLabel.setFontColor(platform::clRed);
    ErrorLabel.setAlignment(platform::Alignment::Center);
    OnClose = [this](platform::Control& Sender, platform::CloseAction& Action) { FormClose(Sender, Action); };
    created();
}

TErrorForm::~TErrorForm()
{
    if (FReference == this)
        FReference = nullptr;
}

// The pointer is cleared here as well as in the destructor, so the console sees no error window
// from the close onward. An empty callback is skipped.
void TErrorForm::FormClose(platform::Control&, platform::CloseAction& Action)
{
    Action = platform::CloseAction::Free;
    if (FSetConnectionOk)
        FSetConnectionOk();
    if (FReference == this)
        FReference = nullptr;
}

} // namespace boardconsole
