// The shared library as a program loads it: a serial client of the older version,
// taken from libcorvane.so, reads registers from a libmodbus RTU server.

#include "comm/TCPModbusClient.h"
#include "comm/serial/SerialModbusClient.h"
#include "platform/core/PollEventLoop.h"
#include "PtyPeer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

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

// What a console takes from the library beyond the request operations links against
// it: both clients' settings and events, the port's message box, the open failure's
// text and the helpers.
TEST(CorvaneLibrary, AConsolesWholeUseLinks)
{
    platform::PollEventLoop loop;
    std::vector<std::unique_ptr<TModbusClient>> clients;
    clients.push_back(std::make_unique<TTCPModbusClient>(loop, CommVersion::Older));
    clients.push_back(std::make_unique<TSerialModbusClient>(loop, CommVersion::Older));
    for (auto& c : clients) {
        // Logging stays off: the path is set for the link, nothing is written beside the test.
        c->SetLogFileEnabled(false);
        c->SetLogFileLevel(2);
        c->SetLogFilePath(comm::ProgramFolder());
        c->SetLogFileExistTime(7);
        c->ClearCounters();
        EXPECT_FALSE(c->ReadHoldingRegisters(1, 0, 1, 3000, nullptr));   // not open
        EXPECT_EQ(c->GetRequests(), 0u);
    }
    auto* tcp = dynamic_cast<TTCPModbusClient*>(clients[0].get());
    ASSERT_NE(tcp, nullptr);
    tcp->SetServerAddress("127.0.0.1");
    tcp->SetReconnectInterval(10000);
    tcp->OnClose = [](void*) {};
    EXPECT_EQ(tcp->LinkState(), TLinkState::Closed);
    auto* serial = dynamic_cast<TSerialModbusClient*>(clients[1].get());
    ASSERT_NE(serial, nullptr);
    setenv("COM4", "/nonexistent/tty", 1);
    serial->SetCommNumber(4);
    serial->SetOnConnect([](TCommPort*, int) {});
    serial->Open();
    unsetenv("COM4");
    EXPECT_EQ(SerialOpenFailureMessage(serial->GetCommNumber(), serial->LastOpenDevice(), serial->LastOpenError()),
              "Cannot open COM4 (/nonexistent/tty): No such device. Is the adapter plugged in? "
              "\"ls /dev/serial/by-id/\" lists the adapters present.");
    SetCommPortMessageBox([](const std::string&, const std::string&) {});
    SetCommPortMessageBox(nullptr);

    std::uint8_t frame[4];
    WriteWordBE(frame, 0, 0x1234);
    int pos = 0;
    EXPECT_EQ(ReadNextWordBE(frame, &pos), 0x1234);
    EXPECT_EQ(BytesToHexStr(frame, 2), "12 34 ");
    EXPECT_EQ(HexStrToBin("ABC"), (std::vector<std::uint8_t>{0x0A, 0xBC}));
    EXPECT_EQ(CurrentDateTimeStr().size(), 24u);
    EXPECT_EQ(CalcCrc16(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0x4B37);
}
