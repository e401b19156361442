#pragma once
// The communication-error window of both consoles. The main window opens one when a
// request has finally timed out and closes it when the board answers again. However
// it is closed (by the main window or by its close box) it frees itself, tells the
// main window that the link counts as good again, and clears the console's reference
// to it if that reference still names it.

#include "platform/controls/Controls.h"

#include <functional>

namespace boardconsole {

class TErrorForm : public platform::Form {
public:
    // setConnectionOk: the main window's SetConnectionOk. reference: the console's
    // unit-level ErrorForm, cleared when this window closes or is destroyed.
    TErrorForm(platform::Application& app, std::function<void()> setConnectionOk, TErrorForm*& reference);
    ~TErrorForm() override;

    void FormClose(platform::Control& Sender, platform::CloseAction& Action);

    platform::Label ErrorLabel{*this, "Communication error!"};

private:
    std::function<void()> FSetConnectionOk;
    TErrorForm*& FReference;
};

} // namespace boardconsole
