#pragma once
// What the Zandrel window tests share: the console fixture (temporary folder holding
// "D5Urizaz.ini", virtual loop, scripted dialogs), the main window created as the
// program creates it (main window, then splash), and a K5 simulator on TCP or on a
// pseudo-terminal to connect it to.

#include "ConsoleFixture.h"
#include "ConsoleSimFixture.h"
#include "k5console/UZandrel.h"
#include "sim/Simulator.h"
#include "sim/personalities/K5Board.h"

#include <cstring>

namespace zandreltest {

// Counts the page read plans the window runs (on connect and on a page change).
class TestForm : public zandrel::TForm1 {
public:
    using TForm1::TForm1;
    void MainPageControlChange() override
    {
        ++pageReads;
        TForm1::MainPageControlChange();
    }
    int pageReads = 0;
};

class ZandrelFixture : public consoletest::ConsoleFormFixture<TestForm> {
protected:
    ZandrelFixture() : ConsoleFormFixture("D5Urizaz.ini", zandrel::Info, &zandrel::ZandrelSplash) {}
};

using consoletest::Link;

// The window against a K5 controller.
class ZandrelSimFixture : public consoletest::ConsoleSimFixture<ZandrelFixture> {
protected:
    void startBoard(Link link, const std::string& tcpAddress, sim::K5Options options = {})
    {
        board = &simulator.install<sim::K5Board>(options);
        serve(link, tcpAddress);
    }

    void disconnect()
    {
        form->ConnectVrButton.click();
        EXPECT_TRUE(pump([&] { return form->ConnectVrButton.Caption() == "Connect"; }));
    }

    // Reads (function 3) in the order they reached the board: "start/count" each.
    std::vector<std::string> reads() const
    {
        std::vector<std::string> out;
        const sim::RequestLog log = simulator.log();
        for (const sim::LoggedRequest& r : log.entries())
            if (r.function == 3)
                out.push_back(std::to_string(r.address) + "/" + std::to_string(r.count));
        return out;
    }

    sim::K5Board* board = nullptr;
};

// The raw bits of a float, for patterns a literal cannot spell.
inline float FloatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace zandreltest
