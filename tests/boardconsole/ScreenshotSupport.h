#pragma once
// What the consoles' screenshot tests share: showing a main window while grabbing the
// splash that its show event runs modally, and a check that only the current page of
// each tab widget is visible (a page behind it would paint over it).

#include "boardconsole/UInfo.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"

#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace consoletest {

// A Qt application on the offscreen platform with the window layer on it: the loop,
// scripted dialogs, the application object and the Qt view, in the order they must
// be made (and, backwards, ended).
class QtHarness {
public:
    QtHarness() : FArgc((setenv("QT_QPA_PLATFORM", "offscreen", 1), 1)), FQApp(FArgc, FArgv) {}

private:
    char FName[16] = "screenshots";
    char* FArgv[2] = {FName, nullptr};
    int FArgc;
    QApplication FQApp;

public:
    platform::qt::QtEventLoop loop;
    platform::ScriptedDialogs dialogs;
    platform::Application app{loop, dialogs};
    platform::qt::QtView view{app};
};

// Shows `form`; returns once its splash (named by `info`) has closed itself, with the
// picture taken 700 ms into it (null when the splash was not on screen then).
inline QPixmap ShowGrabbingSplash(platform::qt::QtView& view, platform::Form& form, boardconsole::TInfo*& info)
{
    boardconsole::TInfo* splash = info;
    QPixmap picture;
    QObject context;   // the timer goes with it, should the splash never have run
    QTimer::singleShot(700, &context, [&] {
        if (info == splash && splash)
            if (QWidget* w = view.windowOf(*splash); w && w->isVisible())
                picture = w->grab();
    });
    form.Show();
    return picture;
}

inline bool OnlyCurrentPagesVisible(QWidget* window)
{
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isVisible() != (i == tabs->currentIndex()))
                return false;
    return true;
}

// Shows a console's main window as the program does: its splash runs modally, is saved
// as `splashPng` and frees itself once closed. Returns the main window's widget.
inline QWidget* ShowSavingSplash(QtHarness& qt, platform::Form& form, boardconsole::TInfo*& info, const char* splashPng,
                                 QSize splashSize)
{
    EXPECT_NE(info, nullptr);
    const QPixmap splash = ShowGrabbingSplash(qt.view, form, info);
    EXPECT_TRUE(qt.loop.runUntil([&] { return info == nullptr; }, 2000));
    EXPECT_FALSE(splash.isNull());
    EXPECT_GE(splash.width(), splashSize.width());
    EXPECT_GE(splash.height(), splashSize.height());
    EXPECT_TRUE(splash.save(splashPng));
    QWidget* window = qt.view.windowOf(form);
    EXPECT_TRUE(window && window->isVisible());
    EXPECT_TRUE(window && OnlyCurrentPagesVisible(window));
    return window;
}

} // namespace consoletest
