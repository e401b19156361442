#pragma once
// What the consoles' screenshot tests share: the program folder, the window layer on
// the Qt application of the test program (tests/platform_qt/test_main.cpp), a board
// simulator to connect to, and a look at a window as a person takes it: nothing
// clipped, cut off or too narrow, and its picture saved as a PNG file.

#include "ConsoleFixture.h"
#include "boardconsole/UInfo.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"
#include "sim/Simulator.h"
#include "tests/platform_qt/ViewChecks.h"

#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace consoletest {

// Only the current page of each tab widget may be visible: a page behind it would
// paint over it.
inline bool onlyCurrentPagesVisible(QWidget* window)
{
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isVisible() != (i == tabs->currentIndex()))
                return false;
    return true;
}

class ConsoleScreenshotFixture : public sharedtest::TempDirFixture {
protected:
    ConsoleScreenshotFixture(std::string shotDir, std::string iniName)
        : FShotDir(std::move(shotDir)), FIniName(std::move(iniName))
    {
    }

    // Serves the simulator over TCP at 127.0.0.<last> and writes the ini that points
    // the window at it; `more` is appended to section "Connection".
    void serveTcp(sim::Simulator& simulator, int last, const std::string& more = "")
    {
        std::string error;
        ASSERT_TRUE(simulator.startTcp("127.0.0." + std::to_string(last), 502, &error)) << error;
        std::ofstream(dir / FIniName) << "[Connection]\nMode=0\nIP1=127\nIP2=0\nIP3=0\nIP4=" << last << "\n" << more;
    }
    // Nothing clipped on what the window shows now and no field of `form` too narrow
    // for its longest value; its picture saved. A finding that starts with `accepted`
    // (non-empty) is one the window has on purpose.
    void lookAt(QWidget* window, const std::string& picture, const platform::Control* form,
                const std::string& accepted = {})
    {
        settle();
        for (const std::string& p : viewcheck::problems(window))
            if (accepted.empty() || p.rfind(accepted, 0) != 0)
                ADD_FAILURE() << picture << ": " << p;
        if (form)
            for (const std::string& p : viewcheck::narrowFields(view, *form))
                ADD_FAILURE() << picture << ": " << p;
        save(window->grab(), picture.c_str());
    }
    // The splash as it looked 700 ms into its modal run.
    struct SplashLook {
        QPixmap picture;
        viewcheck::Frame frame;
        QRect pictureGeometry;
    };
    // Shows a console's main window, whose show event runs the splash named by `info`
    // modally; looks at the splash while it is up (nothing clipped) and returns once it
    // has closed and freed itself. The picture is saved as `picture`.
    SplashLook showLookingAtSplash(platform::Form& form, boardconsole::TInfo*& info, const char* picture)
    {
        SplashLook look;
        boardconsole::TInfo* splash = info;
        EXPECT_NE(splash, nullptr);
        QObject context;   // the timer goes with it, should the splash never have run
        QTimer::singleShot(700, &context, [&] {
            if (!splash || info != splash)
                return;
            if (QWidget* w = view.windowOf(*splash); w && w->isVisible()) {
                look.frame = viewcheck::frameOf(w);
                look.pictureGeometry = view.widgetOf(splash->Image1)->geometry();
                look.picture = w->grab();
                for (const std::string& p : viewcheck::problems(w))
                    ADD_FAILURE() << "splash: " << p;
            }
        });
        form.Show();   // returns once the splash has closed itself
        EXPECT_FALSE(look.picture.isNull());
        EXPECT_TRUE(loop.runUntil([&] { return info == nullptr; }, 2000));
        save(look.picture, picture);
        return look;
    }

    void settle(int ms = 100)
    {
        loop.runUntil([] { return false; }, ms);
        viewcheck::flush();
    }
    void save(const QPixmap& picture, const char* name) const
    {
        EXPECT_TRUE(picture.save(QString::fromStdString(FShotDir + "/" + name))) << name;
    }

    platform::qt::QtEventLoop loop;
    platform::ScriptedDialogs dialogs;
    platform::Application app{loop, dialogs};
    platform::qt::QtView view{app};

private:
    std::string FShotDir;
    std::string FIniName;
};

} // namespace consoletest
