#pragma once
// What the tests of both consoles' main windows share: a temporary folder that is
// both the current directory (where the program ini lives) and the program folder,
// an application on a virtual loop with scripted dialogs, real-time waits for the
// clients' sockets and threads, and a count of the open communication-error windows.

#include "boardconsole/ConsoleForm.h"
#include "platform/core/VirtualEventLoop.h"
#include "tests/boardconsole_shared/TempDirFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace consoletest {

class ConsoleFixture : public sharedtest::TempDirFixture {
protected:
    explicit ConsoleFixture(std::string iniName) : FIniName(std::move(iniName)) {}

    void TearDown() override
    {
        app.reset();
        TempDirFixture::TearDown();
    }

    void writeIni(const std::string& text) { WriteText(FIniName, text); }
    std::string readIni() const { return sharedtest::ReadText(dir / FIniName); }

    // Real-time wait for other threads and sockets, without moving virtual time.
    bool pump(const std::function<bool()>& done, int realMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return done();
            loop.waitForWork(10);
        }
        return true;
    }

    // Open communication-error windows.
    int errorWindows() const
    {
        int n = 0;
        for (platform::Form* f : app->forms())
            if (dynamic_cast<boardconsole::TErrorForm*>(f) && f->Shown())
                ++n;
        return n;
    }

    platform::VirtualEventLoop loop;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<platform::Application> app;

private:
    std::string FIniName;
};

// The console's main window of type F (its TForm1, or a test's subclass of it),
// created as the program creates it: the main window, then the splash.
template <class F>
class ConsoleFormFixture : public ConsoleFixture {
protected:
    using SplashFunction = boardconsole::SplashDesign (*)();
    ConsoleFormFixture(std::string iniName, boardconsole::TInfo*& info, SplashFunction splash)
        : ConsoleFixture(std::move(iniName)), FInfo(info), FSplash(splash)
    {
    }
    void TearDown() override
    {
        ConsoleFixture::TearDown();
        FInfo = nullptr;
    }

    F& start()
    {
        app = std::make_unique<platform::Application>(loop, dialogs);
        form = &boardconsole::CreateConsoleForms<F>(*app, FSplash(), FInfo);
        return *form;
    }
    // Shows the main window; the splash runs modally until its timer closes it.
    void showAndWaitForSplash()
    {
        form->Show();
        loop.runPending();
    }

    F* form = nullptr;

private:
    boardconsole::TInfo*& FInfo;
    SplashFunction FSplash;
};

} // namespace consoletest
