#pragma once
// The Quorvel main window against the J7 board simulator (libmodbus underneath) over
// Modbus TCP on a loopback address or over a pseudo-terminal. Time-outs and
// reconnects run in virtual time; replies arrive in real time.

#include "QuorvelTestSupport.h"

#include "sim/Simulator.h"
#include "sim/personalities/J7Board.h"

namespace quorveltest {

class QuorvelSim : public QuorvelFixture {
protected:
    void TearDown() override
    {
        QuorvelFixture::TearDown();
        simulator.stop();
        unsetenv("COM1");
        unsetenv("COM2");
    }

    // A J7 board with boardOptions (or a bare register bank) on TCP at this loopback address.
    void startTcp(const std::string& address, bool j7 = true)
    {
        if (j7)
            board = &simulator.install<sim::J7Board>(boardOptions);
        std::string error;
        ASSERT_TRUE(simulator.startTcp(address, 502, &error)) << error;
        const auto dot = address.rfind('.');
        writeIni("[Connection]\nMode=0\nIP1=127\nIP2=0\nIP3=0\nIP4=" + address.substr(dot + 1) + "\n" + extraIni);
    }
    void startPty()
    {
        board = &simulator.install<sim::J7Board>(boardOptions);
        std::string error;
        ASSERT_TRUE(simulator.startPty(&error)) << error;
        setenv("COM1", simulator.slavePath().c_str(), 1);
        writeIni("[Connection]\nMode=1\nCOM Port=0\n" + extraIni);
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
        settle();
    }

    sim::RequestMatch reads(std::uint16_t address) const
    {
        return sim::RequestMatch{}.onFunction(3).onAddress(address);
    }

    // Real time until the board answered everything queued; virtual time stands still.
    void settle()
    {
        ASSERT_TRUE(pump([&] { return form->ModbusClient()->StackCount() == 0; })) << simulator.log().describe();
    }

    sim::Simulator simulator;
    sim::J7Board* board = nullptr;
    sim::J7Options boardOptions;
    std::string extraIni;
};

} // namespace quorveltest
