#pragma once
// What the Zandrel window tests share: the console fixture (temporary folder holding
// "D5Urizaz.ini", virtual loop, scripted dialogs), the main window created as the
// program creates it (main window, then splash), and a K5 simulator on TCP or on a
// pseudo-terminal to connect it to. Time-outs and reconnects run in virtual time;
// replies arrive in real time.

#include "ConsoleFixture.h"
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

enum class Link { Tcp, Serial };

class ZandrelFixture : public consoletest::ConsoleFixture {
protected:
    ZandrelFixture() : ConsoleFixture("D5Urizaz.ini") {}
    void TearDown() override
    {
        ConsoleFixture::TearDown();
        simulator.stop();
        unsetenv("COM1");
        zandrel::Info = nullptr;
    }

    // Creates the main window and the splash as the program does.
    TestForm& start()
    {
        app = std::make_unique<platform::Application>(loop, dialogs);
        TestForm& f = app->CreateForm<TestForm>();
        zandrel::Info = &app->CreateForm<zandrel::TInfo>(zandrel::ZandrelSplash(), zandrel::Info);
        form = &f;
        return f;
    }
    // Shows the main window; the splash runs modally until its timer closes it.
    void showAndWaitForSplash()
    {
        form->Show();
        loop.runPending();
    }

    // A K5 controller on this link (TCP at the loopback address given) and an ini
    // that points the window at it; extraIni is appended to section "Connection".
    void startBoard(Link link, const std::string& address, sim::K5Options options = {})
    {
        board = &simulator.install<sim::K5Board>(options);
        std::string error;
        if (link == Link::Tcp) {
            ASSERT_TRUE(simulator.startTcp(address, 502, &error)) << error;
            const auto dot = address.rfind('.');
            writeIni("[Connection]\nMode=0\nIP1=127\nIP2=0\nIP3=0\nIP4=" + address.substr(dot + 1) + "\n" + extraIni);
        } else {
            ASSERT_TRUE(simulator.startPty(&error)) << error;
            setenv("COM1", simulator.slavePath().c_str(), 1);
            writeIni("[Connection]\nMode=1\nCOM Port=0\n" + extraIni);
        }
    }

    TestForm& startConnected()
    {
        TestForm& f = start();
        showAndWaitForSplash();
        f.ConnectVrButton.click();
        EXPECT_TRUE(pump([&] { return f.Connected(); })) << "no connection";
        return f;
    }

    // One poll tick, then real time until the board answered everything queued.
    void tick()
    {
        loop.advance(1000);
        ASSERT_TRUE(pump([&] { return form->ModbusClient()->StackCount() == 0; })) << simulator.log().describe();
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

    sim::Simulator simulator;
    sim::K5Board* board = nullptr;
    std::string extraIni;
    TestForm* form = nullptr;
};

// The raw bits of a float, for patterns a literal cannot spell.
inline float FloatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace zandreltest
