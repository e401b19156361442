// The shared library as a program loads it: a serial client of the older version,
// taken from libcorvane.so, reads registers from a libmodbus RTU server.

#include "comm/TCPModbusClient.h"
#include "comm/serial/SerialModbusClient.h"
#include "platform/core/PollEventLoop.h"
#include "PtyPeer.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(CorvaneLibrary, SerialClientOfTheOlderVersionReadsRegisters)
{
    serialtest::PtyPair pty;
    serialtest::RtuServer server(pty.Master, 3);
    {
        std::lock_guard lock(server.MapMutex());
        server.Map->tab_registers[45] = 4242;
        server.Map->tab_registers[46] = 0x8001;
    }
    setenv("COM2", pty.SlavePath.c_str(), 1);
    platform::PollEventLoop loop;
    TSerialModbusClient client(loop, CommVersion::Older);
    EXPECT_EQ(client.RingSize(), 20u);
    client.SetCommNumber(2);
    client.Open();
    ASSERT_TRUE(client.IsActive());
    std::vector<std::uint16_t> values;
    FunctionsStr callbacks;
    callbacks.OnGoodReply = [&](TModbusClient*, std::uint8_t unit, const std::uint8_t* p, std::uint16_t n) {
        EXPECT_EQ(unit, 3);
        EXPECT_EQ(n, 1 + 1 + 4 + 2);
        values = {ReadWordBE(p, 2), ReadWordBE(p, 4)};
    };
    ASSERT_TRUE(client.ReadHoldingRegisters(3, 45, 2, 3000, &callbacks));
    ASSERT_TRUE(loop.runUntil([&] { return !values.empty(); }, 5000));
    EXPECT_EQ(values, (std::vector<std::uint16_t>{4242, 0x8001}));
    client.Close();
    unsetenv("COM2");

    // The TCP client comes from the same library.
    TTCPModbusClient tcp(loop, CommVersion::Older);
    EXPECT_FALSE(tcp.IsActive());
}
