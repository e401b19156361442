// The TCP client on real loopback sockets against a libmodbus server, in real time.
// Every test has its own address (127.0.0.11 and up), so ctest may run them in parallel.

#include "LibmodbusServer.h"
#include "comm/TCPModbusClient.h"
#include "platform/core/PollEventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Upper bound in milliseconds for each real-time wait; runUntil returns false once it passes, and
// the assertion around it fails.
constexpr platform::Millis Generous = 5000;

class Loopback : public ::testing::Test {
protected:
    // Reconnect is off unless a test turns it on. Only link events and errors are logged, and fs,
    // shared by every client of a test, stores each reply's bytes in reply.
    std::unique_ptr<TTCPModbusClient> MakeClient(const std::string& ip, CommVersion version = CommVersion::Current)
    {
        auto c = std::make_unique<TTCPModbusClient>(loop, version);
        c->SetServerAddress(ip);
        c->SetReconnect(false);
        c->OnError = [this](TModbusClient*, const std::string& m) { log.push_back("OnError " + m); };
        c->OnConnect = [this](void*, comm::ClientSocket*) { log.push_back("OnConnect"); };
        c->OnDisconnect = [this](void*, comm::ClientSocket*) { log.push_back("OnDisconnect"); };
        c->OnClose = [this](void*) { log.push_back("OnClose"); };
        // Of the socket's events only OnError is logged.
        c->OnEvent = [this](void*, const std::string& m) {
            if (m == "Event: OnError")
                log.push_back(m);
        };
        fs.OnGoodReply = [this](TModbusClient*, std::uint8_t, const std::uint8_t* p, std::uint16_t len) {
            reply.assign(p, p + len);
            log.push_back("OnGoodReply");
        };
        fs.OnExceptionReply = [this](TModbusClient*, std::uint8_t, const std::uint8_t* p, std::uint16_t len) {
            reply.assign(p, p + len);
            log.push_back("OnExceptionReply");
        };
        fs.OnReplyTimeout = [this](TModbusClient*) { log.push_back("OnReplyTimeout"); };
        return c;
    }
    bool Seen(const std::string& what) const { return std::find(log.begin(), log.end(), what) != log.end(); }
    // Runs the real loop until the log holds the entry or Generous milliseconds pass.
    bool WaitFor(const std::string& what)
    {
        return loop.runUntil([&] { return Seen(what); }, Generous);
    }
    void Connect(TTCPModbusClient& c)
    {
        c.Open();
        // A failed assertion here ends only this helper, not the calling test.
        ASSERT_TRUE(loop.runUntil([&] { return c.IsActive(); }, Generous));
    }

    platform::PollEventLoop loop;
    FunctionsStr fs;
    std::vector<std::string> log;
    std::vector<std::uint8_t> reply;
};

} // namespace

TEST_F(Loopback, ReadAndWriteRegistersCheckedOnTheServerSide)
{
    LibmodbusServer server("127.0.0.11");
    for (CommVersion version : {CommVersion::Older, CommVersion::Current}) {
        // Registers are reset before each version's pass so values from the first pass cannot
        // satisfy the second.
        for (int i = 0; i < LibmodbusServer::Registers; ++i)
            server.SetReg(i, static_cast<std::uint16_t>(0x1000 + i));
        auto client = MakeClient("127.0.0.11", version);
        Connect(*client);

        log.clear();
        // 125 registers, the most one Modbus read allows: the reply is the function, a byte count
        // of 250 and 250 data bytes.
        ASSERT_TRUE(client->ReadHoldingRegisters(1, 3, 125, 1000, &fs));
        ASSERT_TRUE(WaitFor("OnGoodReply"));
        ASSERT_EQ(reply.size(), 2u + 250u);
        EXPECT_EQ(reply[0], 3);
        EXPECT_EQ(reply[1], 250);
        for (int k = 0; k < 125; ++k)
            ASSERT_EQ(ReadWordBE(reply.data(), 2 + 2 * k), 0x1000 + 3 + k);

        log.clear();
        ASSERT_TRUE(client->WriteSingleRegister(1, 7, 0xBEEF, 1000, &fs));
        ASSERT_TRUE(WaitFor("OnGoodReply"));
        EXPECT_EQ(server.Reg(7), 0xBEEF);

        std::vector<std::uint16_t> values(123);
        for (int i = 0; i < 123; ++i)
            values[i] = static_cast<std::uint16_t>(0xA000 + i + (version == CommVersion::Current ? 0x100 : 0));
        log.clear();
        ASSERT_TRUE(client->WriteMultipleRegisters(1, 50, 123, values.data(), 1000, &fs));
        ASSERT_TRUE(WaitFor("OnGoodReply"));
        for (int i = 0; i < 123; ++i)
            ASSERT_EQ(server.Reg(50 + i), values[i]);
        // Registers on either side of 50 to 172 keep their preset values.
        EXPECT_EQ(server.Reg(49), 0x1000 + 49);
        EXPECT_EQ(server.Reg(173), 0x1000 + 173);

        // Closing an open socket raises OnDisconnect before Close returns.
        log.clear();
        client->Close();
        EXPECT_EQ(log, (std::vector<std::string>{"OnDisconnect", "OnClose"}));
        EXPECT_FALSE(client->IsActive());
    }
}

TEST_F(Loopback, IllegalAddressReachesOnExceptionReply)
{
    LibmodbusServer server("127.0.0.12");
    auto client = MakeClient("127.0.0.12");
    Connect(*client);
    // Judging by the expected code 2, the 20 registers from 190 reach past the server's registers.
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 190, 20, 1000, &fs));
    ASSERT_TRUE(WaitFor("OnExceptionReply"));
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_EQ(reply[0], 0x83);
    EXPECT_EQ(reply[1], 2);  // illegal data address
    EXPECT_EQ(client->GetExceptions(), 1u);
    // The queue goes on.
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 1, 1000, &fs));
    ASSERT_TRUE(WaitFor("OnGoodReply"));
}

TEST_F(Loopback, ServerThatNeverAnswers)
{
    LibmodbusServer server("127.0.0.13");
    server.SetSilent(true);
    auto client = MakeClient("127.0.0.13");
    Connect(*client);
    const platform::Millis start = loop.now();
    // With a 150 ms reply time the first request is sent, times out and is resent, and only the
    // second time-out raises OnReplyTimeout, hence at least 300 ms.
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 150, &fs));
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 2, 2, 150, &fs));
    ASSERT_TRUE(WaitFor("OnReplyTimeout"));
    EXPECT_GE(loop.now() - start, 300);
    EXPECT_EQ(client->GetRequests(), 3u);  // two transmissions, then the next request at once
    EXPECT_TRUE(client->IsActive());
    // The server must count all three transmissions as well.
    EXPECT_TRUE(loop.runUntil([&] { return server.Requests() == 3; }, Generous));
}

TEST_F(Loopback, ConnectionRefusedShowsAsOnErrorEvent)
{
    auto client = MakeClient("127.0.0.14");  // nothing listens there
    client->Open();
    // A refused connection shows only as the socket event; OnConnect never fires.
    ASSERT_TRUE(WaitFor("Event: OnError"));
    EXPECT_FALSE(client->IsActive());
    EXPECT_FALSE(Seen("OnConnect"));
    // With no link, a new request is refused at once and reported as OnError Connection Error.
    EXPECT_FALSE(client->ReadHoldingRegisters(1, 0, 1, 100, &fs));
    EXPECT_TRUE(Seen("OnError Connection Error"));
}

TEST_F(Loopback, ReplyCallbackThatDestroysItsClientIsSurvived)
{
    // The real socket's read path: the callback frees the client and its socket while
    // the socket is still dispatching the read event.
    LibmodbusServer server("127.0.0.17");
    auto client = MakeClient("127.0.0.17");
    Connect(*client);
    // client is captured by reference, so the reset frees the client and its socket inside the
    // callback.
    fs.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { client.reset(); };
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 1000, &fs));
    ASSERT_TRUE(loop.runUntil([&] { return !client; }, Generous));
    // Running the loop 50 ms more gives any later event on the freed socket a chance to run.
    loop.runUntil([] { return false; }, 50);
}

TEST_F(Loopback, ReconnectAfterTimeoutSendsTheHeldRequestAgain)
{
    auto server = std::make_unique<LibmodbusServer>("127.0.0.15");
    server->SetSilent(true);
    server->SetReg(4, 0x4242);
    // The older version; the silent server lets the 100 ms request time out.
    auto client = MakeClient("127.0.0.15", CommVersion::Older);
    client->SetReconnect(true);
    client->SetReconnectInterval(200);
    Connect(*client);
    log.clear();
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 4, 1, 100, &fs));
    ASSERT_TRUE(WaitFor("OnReplyTimeout"));
    // After the time-out the client drops the link and dials again after 200 ms, then sends the
    // held request once more, which the server now answers.
    server->SetSilent(false);
    ASSERT_TRUE(WaitFor("OnGoodReply"));
    EXPECT_EQ(log, (std::vector<std::string>{"OnReplyTimeout", "OnDisconnect", "OnConnect", "OnGoodReply"}));
    EXPECT_EQ(ReadWordBE(reply.data(), 2), 0x4242);
    // Two accepted connections: the first link and the one the reconnect made.
    EXPECT_EQ(server->Accepted(), 2);

    // The reconnect left the cycle armed: a server restart now brings the link back by itself.
    log.clear();
    // Destroying the server drops the link; with the cycle armed the client dials the new server
    // at the same address unaided, and never raises OnClose.
    server.reset();
    ASSERT_TRUE(WaitFor("OnDisconnect"));
    server = std::make_unique<LibmodbusServer>("127.0.0.15");
    server->SetReg(1, 0x0304);
    ASSERT_TRUE(WaitFor("OnConnect"));
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 1, 1, 300, &fs));
    ASSERT_TRUE(WaitFor("OnGoodReply"));
    EXPECT_EQ(ReadWordBE(reply.data(), 2), 0x0304);
    EXPECT_FALSE(Seen("OnClose"));
}

TEST_F(Loopback, LinkTheServerClosesIsNotRedialled)
{
    constexpr platform::Millis Interval = 200;
    auto server = std::make_unique<LibmodbusServer>("127.0.0.16");
    server->SetSilent(true);
    auto client = MakeClient("127.0.0.16", CommVersion::Older);
    client->SetReconnect(true);
    client->SetReconnectInterval(Interval);
    Connect(*client);
    log.clear();
    // A request on the wire when the server goes away.
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 1, 300, &fs));
    // Wait until the server holds the request so it is on the wire when the server goes away.
    ASSERT_TRUE(loop.runUntil([&] { return server->Requests() == 1; }, Generous));
    server.reset();
    ASSERT_TRUE(WaitFor("OnClose"));
    // Losing the link to the server closes the client: OnDisconnect, then OnClose.
    EXPECT_EQ(log, (std::vector<std::string>{"OnDisconnect", "OnClose"}));
    // A server is back at once; the request times out, and still nothing dials it.
    server = std::make_unique<LibmodbusServer>("127.0.0.16");
    ASSERT_TRUE(WaitFor("OnReplyTimeout"));
    // The held request has timed out, yet within three reconnect intervals the new server accepts
    // nothing.
    loop.runUntil([] { return false; }, 3 * Interval);
    EXPECT_EQ(server->Accepted(), 0);
    EXPECT_FALSE(Seen("OnConnect"));
    EXPECT_FALSE(client->IsActive());

    // The operator connects again.
    server->SetReg(0, 0x0102);
    // Opening again by hand dials the server; this is its only accepted connection.
    Connect(*client);
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 1, 300, &fs));
    ASSERT_TRUE(WaitFor("OnGoodReply"));
    EXPECT_EQ(ReadWordBE(reply.data(), 2), 0x0102);
    EXPECT_EQ(server->Accepted(), 1);
}
