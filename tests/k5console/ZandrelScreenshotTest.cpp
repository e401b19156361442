// The Zandrel windows on Qt (offscreen): the splash is shown modally and closes
// itself, the main window connects to the K5 simulator (TCP on 127.0.0.160) and shows
// its live pages; the windows are saved as PNG pictures for a person to look at.

#include "k5console/UZandrel.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"
#include "sim/Simulator.h"
#include "sim/personalities/K5Board.h"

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

#ifndef ZANDREL_SCREENSHOT_DIR
#define ZANDREL_SCREENSHOT_DIR "."
#endif

namespace {

class ZandrelScreenshot : public consoletest::ProgramFolderFixture {};

} // namespace

TEST_F(ZandrelScreenshot, SplashThenMainWindowWithLiveValues)
{
    sim::Simulator simulator;
    sim::K5Board& board = simulator.install<sim::K5Board>();
    std::string error;
    ASSERT_TRUE(simulator.startTcp("127.0.0.160", 502, &error)) << error;
    // A stop cause, a warning and a sensor error, so the "Stop" page shows checked boxes.
    simulator.setRegister(311, 0x0104);
    simulator.setRegister(296, 0x0410);
    simulator.setRegister(312, 19);
    board.setClock(2024, 3, 7, 9, 5, 3, 5);
    std::ofstream(dir / "D5Urizaz.ini") << "[Connection]\nMode=0\nIP1=127\nIP2=0\nIP3=0\nIP4=160\n";

    {
        consoletest::QtHarness qt;
        platform::qt::QtEventLoop& loop = qt.loop;
        platform::ScriptedDialogs& dialogs = qt.dialogs;

        zandrel::TForm1& form = zandrel::CreateZandrelForms(qt.app);
        QWidget* window = consoletest::ShowSavingSplash(qt, form, zandrel::Info, ZANDREL_SCREENSHOT_DIR "/zandrel_splash.png",
                                                         QSize(712, 481));
        ASSERT_NE(window, nullptr);

        form.ConnectVrButton.click();
        ASSERT_TRUE(loop.runUntil([&] { return form.Connected(); }, 5000));
        ASSERT_TRUE(loop.runUntil([&] { return form.StatusBar.PanelText(1) != "Series:"; }, 5000));
        ASSERT_TRUE(loop.runUntil([&] { return form.RtStateAdvEdit.Text() != ""; }, 5000));
        EXPECT_EQ(form.InputR(1).Text(), "21.3");

        struct Page {
            int index;
            const char* file;
        };
        for (const Page& p : {Page{0, ZANDREL_SCREENSHOT_DIR "/zandrel_main.png"},
                              Page{1, ZANDREL_SCREENSHOT_DIR "/zandrel_stop_page.png"},
                              Page{11, ZANDREL_SCREENSHOT_DIR "/zandrel_control_page.png"}}) {
            form.MainPageControl.selectPage(p.index);
            loop.runUntil([] { return false; }, 200);   // let the view repaint
            EXPECT_TRUE(consoletest::OnlyCurrentPagesVisible(window));
            const QPixmap picture = window->grab();
            EXPECT_TRUE(picture.save(p.file));
        }

        form.ConnectVrButton.click();
        loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
        EXPECT_TRUE(dialogs.empty());
    }
    simulator.stop();
}
