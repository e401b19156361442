// RTU framing over TCP against a real RTU peer: a libmodbus RTU server on a
// pseudo-terminal, bridged to 127.0.0.22:502 by socat.

#include "comm/TCPModbusClient.h"
#include "platform/core/PollEventLoop.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

class RtuPeer {
public:
    explicit RtuPeer(const std::string& link) : FLink(link)
    {
        std::filesystem::remove(link);
        const std::string pty = "PTY,link=" + link + ",raw,echo=0";
        const char* argv[] = {"socat", pty.c_str(), "TCP-LISTEN:502,bind=127.0.0.22,reuseaddr", nullptr};
        if (::posix_spawnp(&FSocat, "socat", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            FSocat = 0;
            return;
        }
        // socat makes the pseudo-terminal first and listens after that: a client that
        // connects in between is refused. It serves one connection only, so it is not
        // probed; the kernel's table of sockets tells when it listens.
        for (int i = 0; i < 500 && !(std::filesystem::exists(link) && Listening()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        FCtx = modbus_new_rtu(link.c_str(), 19200, 'E', 8, 1);
        FMap = modbus_mapping_new(0, 0, 100, 0);
        if (!FCtx || !FMap || modbus_connect(FCtx) != 0)
            return;
        modbus_set_slave(FCtx, 1);
        modbus_set_indication_timeout(FCtx, 0, 50000);
        for (int i = 0; i < 100; ++i)
            FMap->tab_registers[i] = static_cast<std::uint16_t>(0x0100 + i);
        FThread = std::thread([this] { Run(); });
        FReady = true;
    }
    ~RtuPeer()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FCtx) {
            modbus_close(FCtx);
            modbus_free(FCtx);
        }
        if (FMap)
            modbus_mapping_free(FMap);
        if (FSocat > 0) {
            ::kill(FSocat, SIGTERM);
            ::waitpid(FSocat, nullptr, 0);
        }
        std::filesystem::remove(FLink);
    }
    bool Ready() const { return FReady; }
    std::uint16_t Reg(int i) const { return FRegs[i]; }

private:
    // 127.0.0.22:502 in the LISTEN state (0A) in /proc/net/tcp.
    static bool Listening()
    {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        while (std::getline(table, line))
            if (line.find(" 1600007F:01F6 00000000:0000 0A ") != std::string::npos)
                return true;
        return false;
    }

    void Run()
    {
        std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!FStop) {
            const int rc = modbus_receive(FCtx, query);
            if (rc > 0) {
                modbus_reply(FCtx, query, rc, FMap);
                for (int i = 0; i < 100; ++i)
                    FRegs[i] = FMap->tab_registers[i];
            }
        }
    }

    std::string FLink;
    pid_t FSocat = 0;
    modbus_t* FCtx = nullptr;
    modbus_mapping_t* FMap = nullptr;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<std::uint16_t> FRegs[100] = {};
    bool FReady = false;
};

} // namespace

TEST(RtuOverTcp, ReadWriteAndExceptionAgainstALibmodbusRtuServer)
{
    RtuPeer peer("/tmp/corvane-rtu-over-tcp-" + std::to_string(::getpid()));
    ASSERT_TRUE(peer.Ready()) << "socat or the pseudo-terminal is missing";
    platform::PollEventLoop loop;
    TTCPModbusClient client(loop, CommVersion::Current);
    client.SetServerAddress("127.0.0.22");
    client.SetTCPModbusMode(mmRTUModbus);
    std::vector<std::string> errors;
    client.OnError = [&](TModbusClient*, const std::string& m) { errors.push_back(m); };
    client.Open();
    ASSERT_TRUE(loop.runUntil([&] { return client.IsActive(); }, 5000));

    std::vector<std::uint8_t> reply;
    std::string outcome;
    FunctionsStr fs;
    fs.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t* p, std::uint16_t len) {
        reply.assign(p, p + len);
        outcome = "good";
    };
    fs.OnExceptionReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t* p, std::uint16_t len) {
        reply.assign(p, p + len);
        outcome = "exception";
    };
    fs.OnReplyTimeout = [&](TModbusClient*) { outcome = "timeout"; };
    auto run = [&](auto request) {
        outcome.clear();
        EXPECT_TRUE(request());
        return loop.runUntil([&] { return !outcome.empty(); }, 5000);
    };

    // A reply may reach us in pieces through the pseudo-terminal and socat; each piece is
    // rejected and the repeat is answered, so only the outcome is checked.
    ASSERT_TRUE(run([&] { return client.ReadHoldingRegisters(1, 2, 10, 500, &fs); }));
    ASSERT_EQ(outcome, "good");
    ASSERT_EQ(reply.size(), 2u + 20u + 2u);  // CRC included
    EXPECT_EQ(ReadWordBE(reply.data(), 2), 0x0102);
    EXPECT_EQ(ReadWordBE(reply.data(), 2 + 2 * 9), 0x010B);

    ASSERT_TRUE(run([&] { return client.WriteSingleRegister(1, 5, 0xCAFE, 500, &fs); }));
    EXPECT_EQ(outcome, "good");
    const std::uint16_t values[] = {7, 8, 9};
    ASSERT_TRUE(run([&] { return client.WriteMultipleRegisters(1, 20, 3, values, 500, &fs); }));
    EXPECT_EQ(outcome, "good");
    // The peer copies its registers out after answering.
    EXPECT_TRUE(loop.runUntil([&] { return peer.Reg(5) == 0xCAFE && peer.Reg(21) == 8; }, 5000));

    ASSERT_TRUE(run([&] { return client.ReadHoldingRegisters(1, 95, 10, 500, &fs); }));
    ASSERT_EQ(outcome, "exception");
    ASSERT_EQ(reply.size(), 4u);
    EXPECT_EQ(reply[0], 0x83);
    EXPECT_EQ(reply[1], 2);
    client.Close();
}
