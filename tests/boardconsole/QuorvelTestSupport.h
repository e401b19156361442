#pragma once
// What the Quorvel window tests share: a temporary folder that is both the current
// directory (where "Quorvel.ini" lives) and the program folder, an application on a
// virtual loop with scripted dialogs, and the main window created as the program
// creates it (main window, then splash).

#include "boardconsole/UQuorvel.h"
#include "platform/core/VirtualEventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace quorveltest {

// Counts the tab read plans the window runs (on connect, F1/F2, tab change).
class TestForm : public quorvel::TForm1 {
public:
    using TForm1::TForm1;
    void MainPageControlChange() override
    {
        ++pageReads;
        TForm1::MainPageControlChange();
        // Stands in for a tab whose read plan issues requests with the window's callbacks.
        if (readOnPageChange)
            PollLiveValues();
    }
    int pageReads = 0;
    bool readOnPageChange = false;
};

class QuorvelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quorvel-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        platform::setProgramFolder(dir.string() + "/");
    }
    void TearDown() override
    {
        app.reset();
        quorvel::Info = nullptr;
        std::filesystem::current_path(oldCwd);
        platform::setProgramFolder("");
        std::filesystem::remove_all(dir);
    }

    void writeIni(const std::string& text) { std::ofstream(dir / "Quorvel.ini") << text; }
    std::string readIni() const
    {
        std::ifstream f(dir / "Quorvel.ini");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Creates the main window and the splash as the program does.
    TestForm& start()
    {
        app = std::make_unique<platform::Application>(loop, dialogs);
        TestForm& f = app->CreateForm<TestForm>();
        quorvel::Info = &app->CreateForm<quorvel::TInfo>(boardconsole::QuorvelSplash(), quorvel::Info);
        form = &f;
        return f;
    }
    // Shows the main window; the splash runs modally until its timer closes it.
    void showAndWaitForSplash()
    {
        form->Show();
        loop.runPending();
    }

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

    int errorWindows() const
    {
        int n = 0;
        for (platform::Form* f : app->forms())
            if (dynamic_cast<boardconsole::TErrorForm*>(f) && f->Shown())
                ++n;
        return n;
    }

    std::filesystem::path dir;
    std::filesystem::path oldCwd;
    platform::VirtualEventLoop loop;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<platform::Application> app;
    TestForm* form = nullptr;
};

} // namespace quorveltest
