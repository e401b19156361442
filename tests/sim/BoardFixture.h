#pragma once
// A board personality on a simulator served over TCP (a free port on one loopback
// address), with libmodbus's own client connected to it as the peer.

#include "sim/Simulator.h"
#include "sim/personalities/Registry.h"
#include "tests/sim/ModbusPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim::test {

template <class Board, class Options>
class BoardTcpFixture : public ::testing::Test {
protected:
    explicit BoardTcpFixture(const char* address) : FAddress(address) {}

    void start(Options o = {})
    {
        board = &sim.install<Board>(o);
        std::string err;
        ASSERT_TRUE(sim.startTcp(FAddress, 0, &err)) << err;
        peer = ModbusPeer::tcp(FAddress, sim.port(), o.address);
        ASSERT_TRUE(peer) << peer.error();
    }

    std::vector<std::uint16_t> read(int addr, int n)
    {
        std::vector<std::uint16_t> v;
        EXPECT_TRUE(peer.read(addr, n, v)) << "read " << addr << " [" << n << "]: " << peer.error();
        return v;
    }

    Simulator sim;
    Board* board = nullptr;
    ModbusPeer peer;

private:
    const char* FAddress;
};

// The board kind's command-line options: each case is accepted or refused with a reason.
struct OptionCase {
    BoardOptions options;
    bool ok;
};
inline void ExpectOptions(const std::string& kindName, const std::vector<OptionCase>& cases)
{
    const BoardKind* kind = findBoardKind(kindName);
    ASSERT_NE(kind, nullptr) << kindName;
    for (const OptionCase& c : cases) {
        std::string err;
        auto p = kind->make(c.options, &err);
        EXPECT_EQ(p != nullptr, c.ok) << err;
        if (!c.ok) {
            EXPECT_FALSE(err.empty());
        }
    }
}

} // namespace sim::test
