#pragma once
// What the Quorvel window tests share: the console fixture (temporary folder holding
// "Quorvel.ini", virtual loop, scripted dialogs) and the main window created as the
// program creates it (main window, then splash).

#include "ConsoleFixture.h"
#include "boardconsole/UQuorvel.h"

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

class QuorvelFixture : public consoletest::ConsoleFormFixture<TestForm> {
protected:
    QuorvelFixture() : ConsoleFormFixture("Quorvel.ini", quorvel::Info, &boardconsole::QuorvelSplash) {}
};

} // namespace quorveltest
