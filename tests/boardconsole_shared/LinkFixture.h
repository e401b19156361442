#pragma once
// What the tests of the shared console pieces have in common: a temporary folder that
// is the current directory and the program folder, an application on a virtual loop with scripted dialogs,
// and a Modbus TCP link (older client version, as both consoles use it) to a board
// simulator on libmodbus at one loopback address per test (127.0.0.200 and up).
// Replies arrive in real time; request time-outs and reconnects run in virtual time.

#include "boardconsole/ConsoleLink.h"
#include "comm/TCPModbusClient.h"
#include "platform/controls/Controls.h"
#include "platform/core/VirtualEventLoop.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace sharedtest {

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class TempDirFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/boardshared-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        platform::setProgramFolder(dir.string() + "/");
    }
    void TearDown() override
    {
        std::filesystem::current_path(oldCwd);
        platform::setProgramFolder("");
        std::filesystem::remove_all(dir);
    }
    void WriteText(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    std::filesystem::path dir;
    std::filesystem::path oldCwd;
};

class LinkFixture : public TempDirFixture {
protected:
    void TearDown() override
    {
        client.reset();
        simulator.stop();
        TempDirFixture::TearDown();
    }

    // Starts the simulator on this address and connects the client to it.
    void StartAndConnect(const std::string& address)
    {
        std::string error;
        ASSERT_TRUE(simulator.startTcp(address, 502, &error)) << error;
        client = std::make_unique<TTCPModbusClient>(loop, CommVersion::Older);
        client->SetServerAddress(address);
        client->SetReconnectInterval(1000);
        client->OnConnect = [this](void*, comm::ClientSocket*) { connected = true; };
        client->OnDisconnect = [this](void*, comm::ClientSocket*) {
            connected = false;
            if (onLinkDown)
                onLinkDown();
        };
        // The window's record: no exception handler, the time-out handler counts.
        windowCallbacks.OnReplyTimeout = [this](TModbusClient*) { ++timeouts; };
        client->Open();
        ASSERT_TRUE(Pump([&] { return connected; })) << "no connection to " << address;
    }

    boardconsole::ConsoleLink Link()
    {
        return {[this] { return static_cast<TModbusClient*>(client.get()); }, [] { return std::uint8_t{1}; },
                [] { return std::uint32_t{3000}; }, [this] { return connected; },
                [this] { return windowCallbacks; }};
    }

    // Real-time wait for replies, without moving virtual time.
    bool Pump(const std::function<bool()>& done, int realMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return done();
            loop.waitForWork(10);
        }
        return true;
    }
    // Until the client has nothing queued.
    bool Settle() { return Pump([&] { return client->StackCount() == 0; }); }

    platform::VirtualEventLoop loop;
    platform::ScriptedDialogs dialogs;
    platform::Application app{loop, dialogs};
    sim::Simulator simulator;
    std::unique_ptr<TTCPModbusClient> client;
    FunctionsStr windowCallbacks;
    bool connected = false;
    int timeouts = 0;
    std::function<void()> onLinkDown;
};

} // namespace sharedtest
