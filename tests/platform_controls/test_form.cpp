#include "platform/controls/Controls.h"
#include "platform/core/VirtualEventLoop.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class SplashForm : public Form {
public:
    explicit SplashForm(Application& app) : Form(app) {
        CloseTimer.setInterval(2000);
        CloseTimer.setOnTimer([this] { CloseTimer.setEnabled(false); Close(); });
        created();
    }
    Label Title{*this, "Splash"};
    Timer CloseTimer{loop()};
};

TEST(FormTest, ModalFormEndsWhenItsTimerClosesIt) {
    VirtualEventLoop loop;
    ScriptedDialogs dialogs;
    Application app(loop, dialogs);
    SplashForm splash(app);
    ModalResult r = splash.ShowModal();
    EXPECT_EQ(r, mrCancel);
    EXPECT_GE(loop.now(), 2000);
    EXPECT_FALSE(splash.Shown());
}

} // namespace
