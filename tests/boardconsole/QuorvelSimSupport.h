#pragma once
// The Quorvel main window against the J7 board simulator (libmodbus underneath) over
// Modbus TCP on a loopback address or over a pseudo-terminal. Time-outs and
// reconnects run in virtual time; replies arrive in real time.

#include "ConsoleSimFixture.h"
#include "QuorvelTestSupport.h"

#include "sim/Simulator.h"
#include "sim/personalities/J7Board.h"

namespace quorveltest {

class QuorvelSim : public consoletest::ConsoleSimFixture<QuorvelFixture> {
protected:
    // A J7 board with boardOptions (or a bare register bank) on TCP at this loopback address.
    void startTcp(const std::string& address, bool j7 = true)
    {
        if (j7)
            board = &simulator.install<sim::J7Board>(boardOptions);
        serve(consoletest::Link::Tcp, address);
    }
    void startPty()
    {
        board = &simulator.install<sim::J7Board>(boardOptions);
        serve(consoletest::Link::Serial);
    }

    sim::RequestMatch reads(std::uint16_t address) const
    {
        return sim::RequestMatch{}.onFunction(3).onAddress(address);
    }

    sim::J7Board* board = nullptr;
    sim::J7Options boardOptions;
};

} // namespace quorveltest
