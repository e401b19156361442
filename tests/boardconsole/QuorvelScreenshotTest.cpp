// The Quorvel windows on Qt (offscreen): the splash is shown modally and closes
// itself, the main window connects to the J7 simulator (TCP on 127.0.0.56) and
// shows live values; both windows are saved as PNG pictures for a person to look at.

#include "QuorvelParametersSupport.h"

#include "boardconsole/UQuorvel.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"
#include "sim/Simulator.h"
#include "sim/personalities/J7Board.h"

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

class QuorvelScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quorvel-qt-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        platform::setProgramFolder(dir.string() + "/");
    }
    void TearDown() override
    {
        std::filesystem::current_path(oldCwd);
        platform::setProgramFolder("");
        std::filesystem::remove_all(dir);
    }
    // A J7 board on TCP at 127.0.0.<last>, and the ini that points the window at it.
    void startBoard(sim::Simulator& simulator, int last, sim::J7Options options = {}, const std::string& more = "")
    {
        simulator.install<sim::J7Board>(options);
        std::string error;
        ASSERT_TRUE(simulator.startTcp("127.0.0." + std::to_string(last), 502, &error)) << error;
        std::ofstream(dir / "Quorvel.ini") << "[Connection]\nMode=0\nIP1=127\nIP2=0\nIP3=0\nIP4=" << last << "\n"
                                              << more;
    }
    std::filesystem::path dir;
    std::filesystem::path oldCwd;
};

// Qt on the offscreen platform, with the window layer's application and view over it.
struct QtSession {
    int argc = 1;
    char name[25] = "quorvel_screenshot_tests";
    char* argv[2] = {name, nullptr};
    QApplication qapp{(setenv("QT_QPA_PLATFORM", "offscreen", 1), argc), argv};
    platform::qt::QtEventLoop loop;
    platform::ScriptedDialogs dialogs;
    platform::Application app{loop, dialogs};
    platform::qt::QtView view{app};

    // The main window shown (the splash has closed itself) and connected to the board;
    // null when either did not happen.
    quorvel::TForm1* showConnected()
    {
        quorvel::TForm1& form = quorvel::CreateQuorvelForms(app);
        form.Show();
        if (!loop.runUntil([] { return quorvel::Info == nullptr; }, 3000) || !view.windowOf(form))
            return nullptr;
        form.ConnectVrButton.click();
        return loop.runUntil([&] { return form.Connected(); }, 5000) ? &form : nullptr;
    }
};

} // namespace

TEST_F(QuorvelScreenshot, SplashThenMainWindowWithLiveValues)
{
    sim::Simulator simulator;
    startBoard(simulator, 56);
    {
        QtSession qt;
        platform::qt::QtEventLoop& loop = qt.loop;
        platform::ScriptedDialogs& dialogs = qt.dialogs;
        platform::qt::QtView& view = qt.view;

        quorvel::TForm1& form = quorvel::CreateQuorvelForms(qt.app);
        ASSERT_NE(quorvel::Info, nullptr);
        boardconsole::TInfo* splash = quorvel::Info;

        // While the splash runs modally, take its picture.
        QPixmap splashPicture;
        bool splashShown = false;
        QTimer::singleShot(700, [&] {
            if (quorvel::Info == splash) {
                if (QWidget* w = view.windowOf(*splash)) {
                    splashShown = w->isVisible();
                    splashPicture = w->grab();
                }
            }
        });
        form.Show();   // returns once the splash has closed itself
        EXPECT_TRUE(splashShown);
        // Closed, it frees itself from the loop.
        EXPECT_TRUE(loop.runUntil([] { return quorvel::Info == nullptr; }, 2000));
        ASSERT_FALSE(splashPicture.isNull());
        EXPECT_TRUE(splashPicture.save(QUORVEL_SCREENSHOT_DIR "/quorvel_splash.png"));

        QWidget* window = view.windowOf(form);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // Only the current page of each tab widget may be visible: a page behind it
        // would paint over it.
        auto onlyCurrentPagesVisible = [&] {
            for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isVisible() != (i == tabs->currentIndex()))
                        return false;
            return true;
        };
        EXPECT_TRUE(onlyCurrentPagesVisible());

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
        EXPECT_TRUE(onlyCurrentPagesVisible());
        EXPECT_TRUE(window->grab().save(QUORVEL_SCREENSHOT_DIR "/quorvel_stop_tab.png"));

        form.ConnectVrButton.click();
        loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
        EXPECT_TRUE(dialogs.empty());
    }
    simulator.stop();
}

TEST_F(QuorvelScreenshot, SettingTabsAfterAReadFromTheBoard)
{
    // A board with temperature correction, so the Timers tab shows all it can.
    sim::Simulator simulator;
    startBoard(simulator, 61, {.boardType = 1}, "[BoardType]\nBoardTypeIndex=1\n");
    {
        QtSession qt;
        platform::qt::QtEventLoop& loop = qt.loop;
        platform::ScriptedDialogs& dialogs = qt.dialogs;
        quorvel::TForm1* connected = qt.showConnected();
        ASSERT_NE(connected, nullptr);
        quorvel::TForm1& form = *connected;
        QWidget* window = qt.view.windowOf(form);

        const struct {
            platform::TabSheet& tab;
            const char* file;
        } tabs[] = {
            {form.SettingsTabSheet, "quorvel_settings_tab.png"}, {form.HeatingTabSheet, "quorvel_heating_tab.png"},
            {form.CoolingTabSheet, "quorvel_cooling_tab.png"},   {form.CascadeTabSheet, "quorvel_cascade_tab.png"},
            {form.InOutTabSheet, "quorvel_inout_tab.png"},       {form.TimersTabSheet, "quorvel_timers_tab.png"},
            {form.CalibrationTabSheet, "quorvel_calibration_tab.png"},
        };
        for (const auto& t : tabs) {
            const std::size_t before = simulator.requestCount();
            form.MainPageControl.selectPage(t.tab);
            // The tab's reads are answered; then the view repaints.
            ASSERT_TRUE(loop.runUntil(
                [&] { return simulator.requestCount() > before && form.ModbusClient()->StackCount() == 0; }, 5000))
                << t.file;
            loop.runUntil([] { return false; }, 150);
            EXPECT_TRUE(window->grab().save((std::string(QUORVEL_SCREENSHOT_DIR "/") + t.file).c_str())) << t.file;
        }
        // What the board holds reached the tabs.
        EXPECT_EQ(form.SupplyAirAdvEdit.Text(), "20");
        EXPECT_EQ(form.TCorStartAdvMaskEdit.Text(), " 8:00");

        form.ConnectVrButton.click();
        loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
        EXPECT_TRUE(dialogs.empty());
    }
    simulator.stop();
}

TEST_F(QuorvelScreenshot, ParametersTabAfterASaveAndAVerify)
{
    quorveltest::installDefinitionFiles(dir);
    sim::Simulator simulator;
    startBoard(simulator, 57);
    {
        QtSession qt;
        platform::qt::QtEventLoop& loop = qt.loop;
        platform::ScriptedDialogs& dialogs = qt.dialogs;
        quorvel::TForm1* connected = qt.showConnected();
        ASSERT_NE(connected, nullptr);
        quorvel::TForm1& form = *connected;
        QWidget* window = qt.view.windowOf(form);
        form.MainPageControl.selectPage(form.ParametersTabSheet);

        // A save half-way shows its progress; then the whole save and a verify.
        const std::string saved = (dir / "unit 1.cnf").string();
        simulator.setReplyDelay(20);
        dialogs.queueFileName(saved);
        form.SaveButton.click();
        ASSERT_TRUE(loop.runUntil([&] { return form.WritedxfProgressBar.Position() >= 40; }, 5000));
        EXPECT_FALSE(form.SaveButton.Enabled());
        EXPECT_TRUE(window->grab().save(QUORVEL_SCREENSHOT_DIR "/quorvel_parameters_saving.png"));
        simulator.setReplyDelay(0);
        ASSERT_TRUE(loop.runUntil([&] { return !form.Transfer().ChainRunning(); }, 5000));
        dialogs.queueFileName(saved);
        form.CompareButton.click();
        ASSERT_TRUE(loop.runUntil([&] { return !form.Transfer().ChainRunning(); }, 5000));
        loop.runUntil([] { return false; }, 150);
        EXPECT_EQ(form.ParametersMemo.Lines().back(), "OK!");
        EXPECT_TRUE(window->grab().save(QUORVEL_SCREENSHOT_DIR "/quorvel_parameters_tab.png"));

        form.ConnectVrButton.click();
        loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
        EXPECT_TRUE(dialogs.messages().empty());
    }
    simulator.stop();
}
