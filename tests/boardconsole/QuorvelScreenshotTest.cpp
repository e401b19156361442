// The Quorvel windows on Qt (offscreen): the splash is shown modally and closes
// itself, the main window connects to the J7 simulator (TCP on 127.0.0.56) and
// shows live values; both windows are saved as PNG pictures for a person to look at.

#include "boardconsole/UQuorvel.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"
#include "sim/Simulator.h"
#include "sim/personalities/J7Board.h"

#include "ConsoleFixture.h"
#include "ScreenshotSupport.h"

#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifndef QUORVEL_SCREENSHOT_DIR
#define QUORVEL_SCREENSHOT_DIR "."
#endif

namespace {

class QuorvelScreenshot : public consoletest::ProgramFolderFixture {};

} // namespace

TEST_F(QuorvelScreenshot, SplashThenMainWindowWithLiveValues)
{
    sim::Simulator simulator;
    simulator.install<sim::J7Board>();
    std::string error;
    ASSERT_TRUE(simulator.startTcp("127.0.0.56", 502, &error)) << error;
    std::ofstream(dir / "Quorvel.ini") << "[Connection]\nMode=0\nIP1=127\nIP2=0\nIP3=0\nIP4=56\n";

    {
        consoletest::QtHarness qt;
        platform::qt::QtEventLoop& loop = qt.loop;
        platform::ScriptedDialogs& dialogs = qt.dialogs;

        quorvel::TForm1& form = quorvel::CreateQuorvelForms(qt.app);
        QWidget* window = consoletest::ShowSavingSplash(qt, form, quorvel::Info, QUORVEL_SCREENSHOT_DIR "/quorvel_splash.png",
                                                         QSize(497, 223));
        ASSERT_NE(window, nullptr);

        form.ConnectVrButton.click();
        ASSERT_TRUE(loop.runUntil([&] { return form.Connected(); }, 5000));
        ASSERT_TRUE(loop.runUntil([&] { return form.StatusBar.PanelText(3) != "Version:"; }, 5000));
        loop.runUntil([] { return false; }, 200);   // let the view repaint
        EXPECT_EQ(form.IN1AdvEdit.Text(), "21.55");

        const QPixmap picture = window->grab();
        EXPECT_GE(picture.width(), 600);
        EXPECT_GE(picture.height(), 400);
        EXPECT_TRUE(picture.save(QUORVEL_SCREENSHOT_DIR "/quorvel_main.png"));

        form.MainPageControl.selectPage(1);
        loop.runUntil([] { return false; }, 100);
        EXPECT_TRUE(consoletest::OnlyCurrentPagesVisible(window));
        EXPECT_TRUE(window->grab().save(QUORVEL_SCREENSHOT_DIR "/quorvel_stop_tab.png"));

        form.ConnectVrButton.click();
        loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
        EXPECT_TRUE(dialogs.empty());
    }
    simulator.stop();
}
