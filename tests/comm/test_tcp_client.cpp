// The client base and the TCP client on a virtual-time loop with a fake socket.
// Every test runs for both versions of the components.

#include "comm/TCPModbusClient.h"
#include "comm/testing/CommTestAccess.h"
#include "comm/testing/FakeSocket.h"
#include "platform/core/VirtualEventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

std::string Hex(const std::uint8_t* p, std::size_t n)
{
    return BytesToHexStr(p, static_cast<std::uint16_t>(n));
}
std::string Hex(const Bytes& b)
{
    return Hex(b.data(), b.size());
}

// A Modbus TCP reply to a function-3 read of the given registers.
Bytes ReadReply(std::uint16_t tid, std::uint8_t unit, const std::vector<std::uint16_t>& regs)
{
    Bytes b{static_cast<std::uint8_t>(tid >> 8), static_cast<std::uint8_t>(tid), 0, 0, 0,
            static_cast<std::uint8_t>(3 + 2 * regs.size()), unit, 3, static_cast<std::uint8_t>(2 * regs.size())};
    for (auto r : regs) {
        b.push_back(static_cast<std::uint8_t>(r >> 8));
        b.push_back(static_cast<std::uint8_t>(r));
    }
    return b;
}

Bytes Rtu(Bytes b)
{
    b.resize(b.size() + 2);
    AppendCrc16(b.data(), b.size() - 2);
    return b;
}

} // namespace

class TcpClient : public ::testing::TestWithParam<CommVersion> {
protected:
    void SetUp() override
    {
        TCommTestAccess::SetNextTransactionIdentifier(0);
        auto socket = std::make_unique<FakeSocket>(loop);
        sock = socket.get();
        client = TCommTestAccess::MakeTCPClient(loop, GetParam(), std::move(socket));
        client->SetServerAddress("192.168.1.20");
        client->SetReconnect(false);
        Hook(*client);
        fs.OnGoodReply = [this](TModbusClient*, std::uint8_t unit, const std::uint8_t* p, std::uint16_t len) {
            log.push_back("OnGoodReply " + std::to_string(unit) + " " + Hex(p, len));
        };
        fs.OnExceptionReply = [this](TModbusClient*, std::uint8_t unit, const std::uint8_t* p, std::uint16_t len) {
            log.push_back("OnExceptionReply " + std::to_string(unit) + " " + Hex(p, len));
        };
        fs.OnReplyTimeout = [this](TModbusClient*) { log.push_back("OnReplyTimeout"); };
    }

    void Hook(TTCPModbusClient& c)
    {
        c.OnSend = [this](TModbusClient*, const std::uint8_t* p, std::uint16_t n) { log.push_back("OnSend " + Hex(p, n)); };
        c.OnReceiv = [this](TModbusClient*, const std::uint8_t*, std::uint16_t n) {
            log.push_back("OnReceiv " + std::to_string(n));
        };
        c.OnError = [this](TModbusClient*, const std::string& m) { log.push_back("OnError " + m); };
        c.OnRequest = [this](TModbusClient*, std::uint32_t n) { log.push_back("OnRequest " + std::to_string(n)); };
        c.OnResponse = [this](TModbusClient*, std::uint32_t n) { log.push_back("OnResponse " + std::to_string(n)); };
        c.OnException = [this](TModbusClient*, std::uint32_t n) { log.push_back("OnException " + std::to_string(n)); };
        c.OnTimeout = [this](TModbusClient*, std::uint32_t n) { log.push_back("OnTimeout " + std::to_string(n)); };
        c.OnConnect = [this](void* sender, comm::ClientSocket* s) {
            EXPECT_EQ(sender, static_cast<void*>(s));
            log.push_back("OnConnect");
        };
        c.OnDisconnect = [this](void*, comm::ClientSocket*) { log.push_back("OnDisconnect"); };
        c.OnClose = [this, &c](void* sender) {
            log.push_back(sender == static_cast<void*>(&c) ? "OnClose client" : "OnClose socket");
        };
        c.OnEvent = [this](void*, const std::string& m) { log.push_back(m); };
    }

    void Connect()
    {
        client->Open();
        sock->completeConnect();
        log.clear();
    }
    bool Current() const { return GetParam() == CommVersion::Current; }
    std::size_t Ring() const { return Current() ? 40 : 20; }
    std::uint16_t LastTid() const
    {
        const Bytes& f = sock->sent.back();
        return static_cast<std::uint16_t>(f[0] << 8 | f[1]);
    }
    bool Read(std::uint16_t address = 0, std::uint16_t quantity = 2, std::uint32_t timeout = 3000)
    {
        return client->ReadHoldingRegisters(1, address, quantity, timeout, &fs);
    }
    void Answer(const std::vector<std::uint16_t>& regs = {0x1234, 0x5678})
    {
        sock->deliver(ReadReply(LastTid(), 1, regs));
    }

    platform::VirtualEventLoop loop;
    FakeSocket* sock = nullptr;
    std::unique_ptr<TTCPModbusClient> client;
    FunctionsStr fs;
    std::vector<std::string> log;
};

INSTANTIATE_TEST_SUITE_P(BothVersions, TcpClient, ::testing::Values(CommVersion::Older, CommVersion::Current),
                         [](const auto& info) { return info.param == CommVersion::Older ? "Older" : "Current"; });

TEST_P(TcpClient, ConnectionEventsAndRequestRefusedWhileNotConnected)
{
    EXPECT_FALSE(Read());
    EXPECT_EQ(log, (std::vector<std::string>{"OnError Connection Error"}));
    log.clear();
    client->Open();
    EXPECT_EQ(log, (std::vector<std::string>{"Event: OnLookup", "Event: OnConnecting"}));
    EXPECT_FALSE(Read());  // still connecting
    sock->completeConnect();
    EXPECT_EQ(log, (std::vector<std::string>{"Event: OnLookup", "Event: OnConnecting", "OnError Connection Error",
                                             "OnConnect", "Event: OnWrite"}));
    EXPECT_TRUE(sock->sent.empty());
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, FailedConnectionShowsOnlyAsOnError)
{
    client->Open();
    log.clear();
    sock->failConnect();
    EXPECT_EQ(log, (std::vector<std::string>{"Event: OnError"}));
    EXPECT_FALSE(client->IsActive());
}

TEST_P(TcpClient, FramesByteForByte)
{
    Connect();
    const std::uint16_t values[] = {0x0102, 0xA0B0};
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 28, 3000, &fs));
    Answer(std::vector<std::uint16_t>(28, 0));
    ASSERT_TRUE(client->WriteSingleRegister(0xFE, 0x0010, 0x1234, 3000, &fs));
    sock->deliver({0, 1, 0, 0, 0, 6, 0xFE, 6, 0, 0x10, 0x12, 0x34});
    ASSERT_TRUE(client->WriteMultipleRegisters(0xFF, 0x0020, 2, values, 3000, &fs));
    ASSERT_EQ(sock->sent.size(), 3u);
    EXPECT_EQ(Hex(sock->sent[0]), "00 00 00 00 00 06 01 03 00 00 00 1C ");
    EXPECT_EQ(Hex(sock->sent[1]), "00 01 00 00 00 06 FE 06 00 10 12 34 ");
    EXPECT_EQ(Hex(sock->sent[2]), "00 02 00 00 00 0B FF 10 00 20 00 02 04 01 02 A0 B0 ");
    if (Current()) {
        const std::uint8_t raw[] = {0xDE, 0xAD, 0xBE, 0xEF};
        sock->deliver({0, 2, 0, 0, 0, 6, 0xFF, 0x10, 0, 0x20, 0, 2});
        ASSERT_TRUE(client->WriteMultipleRegisters(1, 0x0100, 2, raw, 3000, &fs));
        EXPECT_EQ(Hex(sock->sent.back()), "00 03 00 00 00 0B 01 10 01 00 00 02 04 DE AD BE EF ");
    }
}

TEST_P(TcpClient, RawBytesWriteExistsOnlyInTheCurrentVersion)
{
    Connect();
    const std::uint8_t raw[] = {1, 2};
    EXPECT_EQ(client->WriteMultipleRegisters(1, 0, 1, raw, 3000, &fs), Current());
    EXPECT_EQ(sock->sent.size(), Current() ? 1u : 0u);
}

TEST_P(TcpClient, EventsOfOneRequestInOrderAndFirstTransmissionInsideTheCall)
{
    Connect();
    ASSERT_TRUE(Read());
    EXPECT_EQ(log, (std::vector<std::string>{"OnRequest 1", "OnSend 00 00 00 00 00 06 01 03 00 00 00 02 "}));
    log.clear();
    Answer();
    EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv 13", "OnResponse 1", "OnGoodReply 1 03 04 12 34 56 78 "}));
    EXPECT_EQ(client->StackCount(), 0);
    EXPECT_FALSE(client->ModbusTimer().running());
}

TEST_P(TcpClient, RequestsQueuedBehindTheCurrentOneGoOutOneAtATime)
{
    Connect();
    ASSERT_TRUE(Read(0));
    ASSERT_TRUE(Read(10));
    ASSERT_TRUE(Read(20));
    EXPECT_EQ(sock->sent.size(), 1u);
    Answer();
    ASSERT_EQ(sock->sent.size(), 2u);
    EXPECT_EQ(sock->sent[1][9], 10);
    Answer();
    ASSERT_EQ(sock->sent.size(), 3u);
    EXPECT_EQ(sock->sent[2][9], 20);
    Answer();
    EXPECT_EQ(sock->sent.size(), 3u);
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, QueueFullRefusesUntilARequestEnds)
{
    Connect();
    for (std::size_t i = 0; i < Ring(); ++i)
        ASSERT_TRUE(Read(static_cast<std::uint16_t>(i)));
    log.clear();
    EXPECT_FALSE(Read(999));
    EXPECT_EQ(log, (std::vector<std::string>{"OnError MODBUS Stack Full Error"}));
    EXPECT_EQ(client->StackCount(), Ring());
    Answer();
    EXPECT_TRUE(Read(1000));
    EXPECT_FALSE(Read(1001));
    // The ring wraps: every request still goes out in order, the last one being 1000.
    for (std::size_t i = 1; i < Ring(); ++i) {
        EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), i);
        Answer();
    }
    EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), 1000);
    Answer();
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, QuantityOutsideModbusLimitsIsRefused)
{
    Connect();
    std::vector<std::uint16_t> values(200, 7);
    struct Case {
        int function;
        std::uint16_t quantity;
        bool accepted;
    };
    for (const Case& c : {Case{3, 0, false}, Case{3, 125, true}, Case{3, 126, false}, Case{3, 0xFFFF, false},
                          Case{16, 0, false}, Case{16, 123, true}, Case{16, 124, false}, Case{16, 200, false}}) {
        SCOPED_TRACE(std::to_string(c.function) + "/" + std::to_string(c.quantity));
        log.clear();
        const bool result = c.function == 3 ? client->ReadHoldingRegisters(1, 0, c.quantity, 3000, &fs)
                                            : client->WriteMultipleRegisters(1, 0, c.quantity, values.data(), 3000, &fs);
        EXPECT_EQ(result, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(log, (std::vector<std::string>{"OnError MODBUS Quantity Error"}));
        } else {
            // The largest frames fit: check the last value and the length field.
            const Bytes& f = sock->sent.back();
            EXPECT_EQ(f.size(), c.function == 3 ? 12u : 13u + 2u * c.quantity);
            EXPECT_EQ(ReadWordBE(f.data(), 4), f.size() - 6);
            client->Open();  // empty the queue for the next case
            sock->completeConnect();
        }
    }
}

TEST_P(TcpClient, RequestMadeInOnGoodReplyJoinsTheEndOfTheQueue)
{
    Connect();
    FunctionsStr chain = fs;
    chain.OnGoodReply = [this](TModbusClient* sender, std::uint8_t, const std::uint8_t*, std::uint16_t) {
        const std::size_t before = sock->sent.size();
        EXPECT_TRUE(sender->ReadHoldingRegisters(1, 77, 1, 3000, &fs));
        EXPECT_EQ(sock->sent.size(), before) << "queued behind, not sent inside the callback";
    };
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 1, 2, 3000, &chain));
    ASSERT_TRUE(Read(2));
    Answer();  // request 1: its callback queues 77 behind request 2
    ASSERT_EQ(sock->sent.size(), 2u);
    EXPECT_EQ(sock->sent[1][9], 2);
    Answer();
    ASSERT_EQ(sock->sent.size(), 3u);
    EXPECT_EQ(sock->sent[2][9], 77);

    // Nothing else queued: the chained request goes out as soon as the callback returns.
    Answer({1});
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 1, 2, 3000, &chain));
    Answer();
    ASSERT_EQ(sock->sent.size(), 5u);
    EXPECT_EQ(sock->sent[4][9], 77);
}

TEST_P(TcpClient, CallbacksAreCopiedIntoTheRequest)
{
    Connect();
    FunctionsStr mine;
    std::string called;
    mine.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { called = "first"; };
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, &mine));
    mine.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { called = "second"; };
    Answer();
    EXPECT_EQ(called, "first");
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, nullptr));  // no callbacks at all
    Answer();
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, TwoTransmissionsThenExactlyOneReplyTimeout)
{
    Connect();
    ASSERT_TRUE(Read(0, 2, 3000));
    ASSERT_TRUE(Read(5, 2, 3000));
    log.clear();
    loop.advance(2999);
    EXPECT_EQ(sock->sent.size(), 1u);
    loop.advance(1);
    ASSERT_EQ(sock->sent.size(), 2u);
    EXPECT_EQ(Hex(sock->sent[1]), "00 01 00 00 00 06 01 03 00 00 00 02 ");
    EXPECT_EQ(log, (std::vector<std::string>{"OnRequest 2", "OnSend 00 01 00 00 00 06 01 03 00 00 00 02 "}));
    log.clear();
    loop.advance(2999);
    EXPECT_TRUE(log.empty());
    loop.advance(1);
    std::vector<std::string> expected;
    if (Current())
        expected.push_back("OnTimeout 1");
    expected.push_back("OnReplyTimeout");
    expected.push_back("OnRequest 3");  // the next request goes out at once
    expected.push_back("OnSend 00 02 00 00 00 06 01 03 00 05 00 02 ");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(client->GetTimeouts(), Current() ? 1u : 0u);
    Answer();
    loop.advance(100000);
    EXPECT_EQ(sock->sent.size(), 3u);
}

TEST_P(TcpClient, ClearCountersKeepsTheTimeoutCount)
{
    Connect();
    ASSERT_TRUE(Read());
    Answer();
    ASSERT_TRUE(Read());
    loop.advance(6000);
    ASSERT_TRUE(Read());
    sock->deliver({0, 3, 0, 0, 0, 3, 1, 0x83, 2});
    EXPECT_EQ(client->GetRequests(), 4u);
    EXPECT_EQ(client->GetResponses(), 1u);
    EXPECT_EQ(client->GetExceptions(), 1u);
    client->ClearCounters();
    EXPECT_EQ(client->GetRequests(), 0u);
    EXPECT_EQ(client->GetResponses(), 0u);
    EXPECT_EQ(client->GetExceptions(), 0u);
    EXPECT_EQ(client->GetTimeouts(), Current() ? 1u : 0u);
    log.clear();
    ASSERT_TRUE(Read());
    loop.advance(6000);
    EXPECT_EQ(log.front(), "OnRequest 1");
    if (Current()) {
        EXPECT_EQ(log[4], "OnTimeout 2");
    }
}

TEST_P(TcpClient, ExceptionReplyReachesItsCallback)
{
    Connect();
    ASSERT_TRUE(Read());
    log.clear();
    sock->deliver({0, 0, 0, 0, 0, 3, 1, 0x83, 2});
    EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv 9", "OnException 1", "OnExceptionReply 1 83 02 "}));
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, RejectedRepliesInOrderLeaveTheRequestCurrent)
{
    Connect();
    ASSERT_TRUE(Read(0, 2));
    const Bytes good = ReadReply(0, 1, {1, 2});
    struct Case {
        const char* what;
        Bytes reply;
        const char* error;
    };
    auto with = [&](std::size_t at, std::uint8_t v, Bytes b) {
        b[at] = v;
        return b;
    };
    Bytes trailing = good;
    trailing.push_back(0);
    const std::vector<Case> cases = {
        {"protocol id 1 (tid wrong too)", with(2, 0, with(3, 1, with(1, 9, good))), "MODBUS Protocol Identifier Error"},
        {"transaction id", with(1, 1, good), "Transaction Identifier Error"},
        {"function code at full length", with(7, 4, good), "MODBUS Function Code Error"},
        {"exception of another function", with(7, 0x84, good), "MODBUS Function Code Error"},
        {"trailing byte", trailing, "MODBUS Message Error or Function Code Error"},
        {"one byte short", Bytes(good.begin(), good.end() - 1), "MODBUS Message Error or Function Code Error"},
        {"truncated header", Bytes(good.begin(), good.begin() + 5), "MODBUS Message Error or Function Code Error"},
        {"short exception", {0, 0, 0, 0, 0, 2, 1, 0x83}, "MODBUS Message Error or Function Code Error"},
        {"one byte", {0}, "MODBUS Message Error or Function Code Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        sock->deliver(c.reply);
        EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv " + std::to_string(c.reply.size()),
                                                 std::string("OnError ") + c.error}));
        EXPECT_EQ(client->StackCount(), 1);
        EXPECT_TRUE(client->ModbusTimer().running());
    }
    // Unit identifier and MBAP length are not checked.
    log.clear();
    sock->deliver(with(6, 9, with(5, 0x55, good)));
    EXPECT_EQ(log.back(), "OnGoodReply 9 03 04 00 01 00 02 ");
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, ReplySplitOverTwoReadsIsRejectedAndTheRequestRepeated)
{
    Connect();
    ASSERT_TRUE(Read());
    const Bytes full = ReadReply(0, 1, {1, 2});
    log.clear();
    sock->deliver(Bytes(full.begin(), full.begin() + 6));
    sock->deliver(Bytes(full.begin() + 6, full.end()));
    EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv 6", "OnError MODBUS Message Error or Function Code Error",
                                             "OnReceiv 7", "OnError MODBUS Message Error or Function Code Error"}));
    loop.advance(3000);
    EXPECT_EQ(sock->sent.size(), 2u);
    Answer();
    EXPECT_EQ(log.back(), "OnGoodReply 1 03 04 12 34 56 78 ");
}

TEST_P(TcpClient, TransactionIdentifiersAreNewForEveryTransmissionAndWrap)
{
    Connect();
    ASSERT_TRUE(Read());
    EXPECT_EQ(LastTid(), 0);
    loop.advance(3000);
    EXPECT_EQ(LastTid(), 1);
    log.clear();
    sock->deliver(ReadReply(0, 1, {1, 2}));  // late reply to the first transmission
    EXPECT_EQ(log.back(), "OnError Transaction Identifier Error");
    sock->deliver(ReadReply(1, 1, {1, 2}));
    EXPECT_EQ(log.back(), "OnGoodReply 1 03 04 00 01 00 02 ");

    TCommTestAccess::SetNextTransactionIdentifier(65535);
    ASSERT_TRUE(Read());
    EXPECT_EQ(LastTid(), 65535);
    loop.advance(3000);
    EXPECT_EQ(LastTid(), 0);
    Answer();
    EXPECT_EQ(client->StackCount(), 0);
}

TEST_P(TcpClient, TransactionCounterIsSharedByAllClients)
{
    Connect();
    auto socket2 = std::make_unique<FakeSocket>(loop);
    FakeSocket* sock2 = socket2.get();
    auto other = TCommTestAccess::MakeTCPClient(loop, GetParam(), std::move(socket2));
    other->Open();
    sock2->completeConnect();
    ASSERT_TRUE(Read());
    ASSERT_TRUE(other->ReadHoldingRegisters(1, 0, 1, 3000, nullptr));
    ASSERT_TRUE(Read());  // queued
    EXPECT_EQ(LastTid(), 0);
    EXPECT_EQ(ReadWordBE(sock2->sent.back().data(), 0), 1);
}

TEST_P(TcpClient, ReconnectAfterFinalTimeoutSendsTheHeldRequestAgain)
{
    client->SetReconnect(true);
    client->SetReconnectInterval(10000);
    Connect();
    ASSERT_TRUE(Read(0, 2, 3000));
    ASSERT_TRUE(Read(9, 2, 3000));  // waits behind the held request
    log.clear();
    loop.advance(6000);
    std::vector<std::string> expected{"OnRequest 2", "OnSend 00 01 00 00 00 06 01 03 00 00 00 02 "};
    if (Current())
        expected.push_back("OnTimeout 1");
    expected.insert(expected.end(), {"OnReplyTimeout", "OnDisconnect"});
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(client->ReconnectPending());
    EXPECT_EQ(client->StackCount(), 2);

    log.clear();
    EXPECT_FALSE(Read(50));
    EXPECT_EQ(log, (std::vector<std::string>{"OnError Connection Error"}));
    loop.advance(9999);
    EXPECT_EQ(sock->opens, 1);
    loop.advance(1);
    EXPECT_EQ(sock->opens, 2);
    sock->failConnect();  // the server is still away
    loop.advance(10000);
    EXPECT_EQ(sock->opens, 3);
    log.clear();
    sock->completeConnect();
    EXPECT_EQ(log, (std::vector<std::string>{"OnConnect", "Event: OnWrite", "OnRequest 3",
                                             "OnSend 00 02 00 00 00 06 01 03 00 00 00 02 "}));
    log.clear();
    Answer();
    EXPECT_EQ(log[2], "OnGoodReply 1 03 04 12 34 56 78 ");
    EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), 9);  // then the one that waited
    Answer();
    // The flag stays set: a later loss of the link brings reconnect attempts, and closing
    // raises OnClose once from Close and once from the socket.
    EXPECT_TRUE(client->ReconnectPending());
    log.clear();
    sock->peerClose();
    EXPECT_EQ(log, (std::vector<std::string>{"OnDisconnect"}));
    loop.advance(10000);
    sock->completeConnect();
    log.clear();
    client->Close();
    EXPECT_EQ(log, (std::vector<std::string>{"OnClose client", "OnDisconnect", "OnClose socket"}));
    loop.advance(60000);
    EXPECT_EQ(sock->opens, 4);
}

// A reply callback that runs a nested loop (a modal window) in which the server drops
// the link, with a reconnect cycle armed: the next request becomes current while the
// link is down, and first goes out when the reconnect sends the held request again. It
// must go out as a whole frame, in either framing.
TEST_P(TcpClient, RequestFirstSentByAReconnectGoesOutFramed)
{
    for (TTCPModbusMode mode : {mmTCPModbus, mmRTUModbus}) {
        if (mode == mmRTUModbus && !Current())
            break;
        SCOPED_TRACE(mode == mmTCPModbus ? "Modbus TCP" : "RTU over TCP");
        client->SetTCPModbusMode(mode);
        client->SetReconnect(true);
        client->SetReconnectInterval(1000);
        Connect();
        auto answer = [&] {
            const Bytes& f = sock->sent.back();
            if (mode == mmTCPModbus)
                Answer();
            else
                sock->deliver(Rtu({f[0], 3, 4, 0x12, 0x34, 0x56, 0x78}));
        };
        // A final time-out and a reconnect arm the cycle for later losses of the link.
        ASSERT_TRUE(Read(0, 2, 300));
        loop.advance(600 + 1000);
        sock->completeConnect();
        answer();
        ASSERT_TRUE(client->ReconnectPending());

        FunctionsStr dropping = fs;
        dropping.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
            log.push_back("dropped");
            sock->peerClose();
        };
        ASSERT_TRUE(client->ReadHoldingRegisters(1, 5, 2, 300, &dropping));
        ASSERT_TRUE(Read(9, 2, 300));
        log.clear();
        answer();
        EXPECT_EQ(log.back(), "OnError Socket Connection Error");   // the next request found the link down
        loop.advance(1000);
        sock->completeConnect();
        const Bytes& frame = sock->sent.back();
        if (mode == mmTCPModbus)
            EXPECT_EQ(Hex(frame).substr(6), "00 00 00 06 01 03 00 09 00 02 ");
        else
            EXPECT_EQ(Hex(frame), Hex(Rtu({1, 3, 0, 9, 0, 2})));
        log.clear();
        answer();
        EXPECT_EQ(log[2].substr(0, 26), "OnGoodReply 1 03 04 12 34 ");
        EXPECT_EQ(client->StackCount(), 0);
    }
}

TEST_P(TcpClient, LinkTheServerClosesIsNotRedialled)
{
    client->SetReconnect(true);
    client->SetReconnectInterval(1000);
    Connect();
    ASSERT_TRUE(Read(0, 2, 300));
    log.clear();
    sock->peerClose();  // the server went away with the request on the wire
    EXPECT_EQ(log, (std::vector<std::string>{"OnDisconnect", "OnClose socket"}));
    EXPECT_EQ(client->LinkState(), TLinkState::Closed);
    log.clear();
    loop.advance(300);
    EXPECT_EQ(log, (std::vector<std::string>{"OnError Socket Connection Error"}));
    loop.advance(300);
    EXPECT_EQ(log.back(), "OnReplyTimeout");
    // The request is held, but nothing dials behind the operator's back.
    loop.advance(3 * 1000);
    EXPECT_EQ(sock->opens, 1);
    EXPECT_EQ(client->LinkState(), TLinkState::Closed);
    EXPECT_FALSE(client->ReconnectPending());
    EXPECT_EQ(client->StackCount(), 1);
    EXPECT_FALSE(Read(5));
    // The operator connects again: the queue starts afresh.
    client->Open();
    EXPECT_EQ(client->StackCount(), 0);
    sock->completeConnect();
    ASSERT_TRUE(Read(7));
    Answer();
    EXPECT_EQ(log.back(), "OnGoodReply 1 03 04 12 34 56 78 ");
}

// Every change of the link state, as the owner sees it: the link events raised and the
// state reached; then whether reconnect attempts follow.
TEST_P(TcpClient, LinkStateTransitions)
{
    constexpr std::uint32_t Interval = 1000;
    using S = TLinkState;
    auto fresh = [&] {
        client.reset();
        auto socket = std::make_unique<FakeSocket>(loop);
        sock = socket.get();
        client = TCommTestAccess::MakeTCPClient(loop, GetParam(), std::move(socket));
        client->SetServerAddress("192.168.1.20");
        client->SetReconnect(true);
        client->SetReconnectInterval(Interval);
        Hook(*client);
    };
    auto timeOut = [&] {  // a request on a live link that nobody answers
        ASSERT_TRUE(Read(0, 2, 100));
        loop.advance(200);
    };
    auto reach = [&](S state) {
        fresh();
        if (state == S::Closed)
            return;
        client->Open();
        if (state == S::Connecting)
            return;
        sock->completeConnect();
        if (state == S::Connected)
            return;
        timeOut();
        if (state == S::WaitingToReconnect)
            return;
        loop.advance(Interval);
    };
    auto linkEvents = [&] {
        std::vector<std::string> events;
        for (const std::string& e : log)
            if (e.rfind("OnConnect", 0) == 0 || e.rfind("OnDisconnect", 0) == 0 || e.rfind("OnClose", 0) == 0 ||
                e.rfind("Event: ", 0) == 0)
                events.push_back(e);
        return events;
    };
    const std::vector<std::string> dialling{"Event: OnLookup", "Event: OnConnecting"};
    const std::vector<std::string> connected{"OnConnect", "Event: OnWrite"};
    const std::vector<std::string> serverClosed{"OnDisconnect", "OnClose socket"};
    const std::vector<std::string> none;
    struct Row {
        const char* Name;
        S From;
        std::function<void()> Event;
        S To;
        std::vector<std::string> Events;
        int Dials;  // connection attempts the event makes
    };
    const std::vector<Row> rows = {
        {"Open when closed", S::Closed, [&] { client->Open(); }, S::Connecting, dialling, 1},
        {"Close when closed", S::Closed, [&] { client->Close(); }, S::Closed, none, 0},
        {"connection made", S::Connecting, [&] { sock->completeConnect(); }, S::Connected, connected, 0},
        {"connection refused", S::Connecting, [&] { sock->failConnect(); }, S::Closed, {"Event: OnError"}, 0},
        {"Open while connecting starts afresh", S::Connecting, [&] { client->Open(); }, S::Connecting, dialling, 1},
        {"Close while connecting", S::Connecting, [&] { client->Close(); }, S::Closed, none, 0},
        {"server closes", S::Connected, [&] { sock->peerClose(); }, S::Closed, serverClosed, 0},
        {"Close when connected", S::Connected, [&] { client->Close(); }, S::Closed, serverClosed, 0},
        {"Open when connected keeps the link", S::Connected, [&] { client->Open(); }, S::Connected, none, 0},
        {"final time-out", S::Connected, timeOut, S::WaitingToReconnect, {"OnDisconnect"}, 0},
        {"reconnect tick", S::WaitingToReconnect, [&] { loop.advance(Interval); }, S::Reconnecting, dialling, 1},
        {"Open while waiting", S::WaitingToReconnect, [&] { client->Open(); }, S::Connecting, dialling, 1},
        {"Close while waiting", S::WaitingToReconnect, [&] { client->Close(); }, S::Closed, {"OnClose client"}, 0},
        {"reconnected", S::Reconnecting, [&] { sock->completeConnect(); }, S::Connected, connected, 0},
        {"reconnect refused", S::Reconnecting, [&] { sock->failConnect(); }, S::WaitingToReconnect, {"Event: OnError"}, 0},
        {"Open while reconnecting", S::Reconnecting, [&] { client->Open(); }, S::Connecting, dialling, 1},
        {"Close while reconnecting", S::Reconnecting, [&] { client->Close(); }, S::Closed, {"OnClose client"}, 0},
        {"server closes after a reconnect", S::Reconnecting,
         [&] {
             sock->completeConnect();
             Answer();
             log.clear();
             sock->peerClose();
         },
         S::WaitingToReconnect, {"OnDisconnect"}, 0},
        // Open and Close from inside the owner's handlers stand.
        {"Open inside OnDisconnect", S::Connected,
         [&] {
             client->OnDisconnect = [&](void*, comm::ClientSocket*) {
                 log.push_back("OnDisconnect");
                 client->Open();
             };
             sock->peerClose();
         },
         S::Connecting, {"OnDisconnect", "Event: OnLookup", "Event: OnConnecting"}, 1},
        {"Close inside OnReplyTimeout", S::Connected,
         [&] {
             FunctionsStr closing;
             closing.OnReplyTimeout = [](TModbusClient* c) { c->Close(); };
             ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 100, &closing));
             loop.advance(200);
         },
         S::Closed, serverClosed, 0},
        {"Close inside OnConnect of a reconnect", S::Reconnecting,
         [&] {
             client->OnConnect = [&](void*, comm::ClientSocket*) {
                 log.push_back("OnConnect");
                 client->Close();
             };
             sock->completeConnect();
         },
         S::Closed, {"OnConnect", "OnClose client", "OnDisconnect", "OnClose socket"}, 0},
        {"Open inside OnClose of a pending reconnect", S::WaitingToReconnect,
         [&] {
             client->OnClose = [&](void*) {
                 log.push_back("OnClose");
                 client->Open();
             };
             client->Close();
         },
         S::Connecting, {"OnClose", "Event: OnLookup", "Event: OnConnecting"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        reach(row.From);
        ASSERT_EQ(client->LinkState(), row.From);
        log.clear();
        const int opens = sock->opens;
        row.Event();
        EXPECT_EQ(client->LinkState(), row.To);
        EXPECT_EQ(linkEvents(), row.Events);
        EXPECT_EQ(sock->opens - opens, row.Dials);
        // Attempts follow only while waiting to reconnect.
        if (row.To == S::Closed || row.To == S::Connecting) {
            loop.advance(3 * Interval);
            EXPECT_EQ(sock->opens - opens, row.Dials);
        } else if (row.To == S::WaitingToReconnect) {
            loop.advance(Interval);
            EXPECT_EQ(sock->opens - opens, row.Dials + 1);
        }
    }
}

TEST_P(TcpClient, WithoutReconnectTheNextRequestUsesTheSameLink)
{
    Connect();
    ASSERT_TRUE(Read(0));
    ASSERT_TRUE(Read(3));
    loop.advance(6000);
    EXPECT_TRUE(client->IsActive());
    EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), 3);
    EXPECT_EQ(sock->opens, 1);
}

TEST_P(TcpClient, OpenEmptiesTheQueueAndCloseKeepsIt)
{
    Connect();
    ASSERT_TRUE(Read(0));
    ASSERT_TRUE(Read(1));
    client->Close();
    EXPECT_EQ(client->StackCount(), 2);
    EXPECT_FALSE(client->ModbusTimer().running());
    log.clear();
    loop.advance(100000);
    EXPECT_TRUE(log.empty());
    client->Open();
    EXPECT_EQ(client->StackCount(), 0);
    sock->completeConnect();
    ASSERT_TRUE(Read(2));
    EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), 2);
}

TEST_P(TcpClient, ServerAddressAndPortTakeEffectAtTheNextOpen)
{
    client->SetServerPort(1502);
    Connect();
    EXPECT_EQ(sock->address(), "192.168.1.20");
    EXPECT_EQ(sock->port(), Current() ? 1502 : 502);
    client->SetServerAddress("10.1.1.1");
    EXPECT_EQ(sock->address(), "192.168.1.20");
    client->Close();
    client->Open();
    EXPECT_EQ(sock->address(), "10.1.1.1");
}

TEST_P(TcpClient, CallbacksMayCloseOrOpenTheirOwnClient)
{
    Connect();
    // Close inside a reply callback with more requests queued: nothing is sent, no
    // further callback, and the next Open starts clean.
    FunctionsStr closing = fs;
    closing.OnGoodReply = [this](TModbusClient* c, std::uint8_t, const std::uint8_t*, std::uint16_t) { c->Close(); };
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, &closing));
    ASSERT_TRUE(Read(1));
    Answer();
    EXPECT_EQ(sock->sent.size(), 1u);
    EXPECT_EQ(client->StackCount(), 1);  // Close leaves the waiting request

    // Open inside a reply callback, then a new request from the same callback.
    client->Open();
    sock->completeConnect();
    FunctionsStr reopening = fs;
    reopening.OnGoodReply = [this](TModbusClient* c, std::uint8_t, const std::uint8_t*, std::uint16_t) {
        c->Open();
        sock->completeConnect();
        EXPECT_TRUE(c->ReadHoldingRegisters(1, 42, 1, 3000, &fs));
    };
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, &reopening));
    ASSERT_TRUE(Read(5));
    Answer();
    EXPECT_EQ(client->StackCount(), 1);
    EXPECT_EQ(ReadWordBE(sock->sent.back().data(), 8), 42);
    Answer({1});
    EXPECT_EQ(client->StackCount(), 0);

    // Close and Open from the time-out callback, with Reconnect on and off.
    for (bool reconnect : {false, true}) {
        client->SetReconnect(reconnect);
        FunctionsStr timingOut = fs;
        timingOut.OnReplyTimeout = [this](TModbusClient* c) {
            c->Close();
            c->Open();
            sock->completeConnect();
        };
        ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 100, &timingOut));
        ASSERT_TRUE(Read(8));
        loop.advance(200);
        EXPECT_EQ(client->StackCount(), 0);
        EXPECT_TRUE(client->IsActive());
        EXPECT_FALSE(client->ReconnectPending());
        loop.advance(100000);
    }
    // An OnResponse handler that closes the client: the reply that arrived is still
    // delivered, and nothing is sent over the closed link.
    client->OnResponse = [](TModbusClient* c, std::uint32_t) { c->Close(); };
    ASSERT_TRUE(Read());
    ASSERT_TRUE(Read(6));
    log.clear();
    Answer();
    EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv 13", "OnDisconnect", "OnClose socket",
                                             "OnGoodReply 1 03 04 12 34 56 78 ",
                                             "OnError Socket Connection Error"}));
}

TEST_P(TcpClient, CloseFromTheTimeoutCallbackStopsTheReconnect)
{
    client->SetReconnect(true);
    Connect();
    FunctionsStr closing = fs;
    closing.OnReplyTimeout = [](TModbusClient* c) { c->Close(); };
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 100, &closing));
    loop.advance(200);
    EXPECT_EQ(log.back(), "OnClose socket");
    EXPECT_FALSE(client->ReconnectPending());
    loop.advance(100000);
    EXPECT_EQ(sock->opens, 1);
    EXPECT_EQ(log.back(), "OnClose socket");
}

TEST_P(TcpClient, DestructorRaisesNoEvent)
{
    client->SetReconnect(true);
    Connect();
    ASSERT_TRUE(Read());
    loop.advance(16000);  // reconnect pending, then an attempt
    sock->completeConnect();
    ASSERT_TRUE(Read());
    log.clear();
    client.reset();
    loop.advance(100000);
    EXPECT_TRUE(log.empty());
}

TEST_P(TcpClient, HandlerThatDestroysItsClientIsSurvived)
{
    // Forbidden, yet the converter manager recreates its client on a mode change: each
    // event of a request or of the link may destroy the client with its socket (under
    // the sanitizers a read of freed memory fails the test).
    enum Hook { Receiv, Response, GoodReply, Error, Request, Send, ReplyTimeout, Connect, Write, Disconnect, Close };
    const struct {
        const char* Name;
        Hook Where;
    } cases[] = {
        {"OnReceiv", Receiv},   {"OnResponse", Response}, {"OnGoodReply", GoodReply},
        {"OnError", Error},     {"OnRequest", Request},   {"OnSend", Send},
        {"OnReplyTimeout", ReplyTimeout}, {"OnConnect", Connect}, {"OnEvent OnWrite", Write},
        {"OnDisconnect", Disconnect},     {"OnClose", Close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto socket = std::make_unique<FakeSocket>(loop);
        FakeSocket* s = socket.get();
        auto doomed = TCommTestAccess::MakeTCPClient(loop, GetParam(), std::move(socket));
        doomed->SetServerAddress("10.0.0.2");
        doomed->SetReconnect(true);
        auto kill = [&] { doomed.reset(); };
        FunctionsStr callbacks;
        switch (c.Where) {
        case Receiv: doomed->OnReceiv = [&](TModbusClient*, const std::uint8_t*, std::uint16_t) { kill(); }; break;
        case Response: doomed->OnResponse = [&](TModbusClient*, std::uint32_t) { kill(); }; break;
        case GoodReply:
            callbacks.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { kill(); };
            break;
        case Error: doomed->OnError = [&](TModbusClient*, const std::string&) { kill(); }; break;
        case Request: doomed->OnRequest = [&](TModbusClient*, std::uint32_t) { kill(); }; break;
        case Send: doomed->OnSend = [&](TModbusClient*, const std::uint8_t*, std::uint16_t) { kill(); }; break;
        case ReplyTimeout: callbacks.OnReplyTimeout = [&](TModbusClient*) { kill(); }; break;
        case Connect: doomed->OnConnect = [&](void*, comm::ClientSocket*) { kill(); }; break;
        case Write:
            doomed->OnEvent = [&](void*, const std::string& m) {
                if (m == "Event: OnWrite")
                    kill();
            };
            break;
        case Disconnect: doomed->OnDisconnect = [&](void*, comm::ClientSocket*) { kill(); }; break;
        case Close: doomed->OnClose = [&](void*) { kill(); }; break;
        }
        doomed->Open();
        s->completeConnect();
        if (doomed && doomed->ReadHoldingRegisters(1, 0, 2, 100, &callbacks) && doomed) {
            const Bytes& frame = s->sent.back();
            const std::uint16_t tid = static_cast<std::uint16_t>(frame[0] << 8 | frame[1]);
            if (c.Where == Error)
                s->deliver(ReadReply(static_cast<std::uint16_t>(tid + 1), 1, {1, 2}));
            else if (c.Where == Disconnect || c.Where == Close)
                s->peerClose();
            else if (c.Where == ReplyTimeout)
                loop.advance(200);
            else
                s->deliver(ReadReply(tid, 1, {1, 2}));
        }
        EXPECT_FALSE(doomed);
        loop.advance(100000);
    }
}

TEST_P(TcpClient, RtuFramingOverTcp)
{
    client->SetTCPModbusMode(mmRTUModbus);
    Connect();
    ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 28, 3000, &fs));
    if (!Current()) {
        // The older version always frames Modbus TCP.
        EXPECT_EQ(sock->sent.back().size(), 12u);
        return;
    }
    EXPECT_EQ(Hex(sock->sent.back()), "01 03 00 00 00 1C 44 03 ");
    Bytes good = {1, 3, 56};
    good.resize(3 + 56, 0);
    good = Rtu(good);

    struct Case {
        const char* what;
        Bytes reply;
        std::vector<std::string> expected;
    };
    Bytes badCrc = good;
    badCrc.back() ^= 1;
    Bytes otherFunction = good;
    otherFunction[1] = 4;
    otherFunction = Rtu(Bytes(otherFunction.begin(), otherFunction.end() - 2));
    Bytes otherFunctionBadCrc = otherFunction;
    otherFunctionBadCrc.back() ^= 1;
    Bytes badException = Rtu({1, 0x83, 2});
    badException[3] ^= 0xFF;
    const std::vector<Case> cases = {
        {"another unit", Rtu({2, 0x83, 2}), {"OnReceiv 5"}},
        {"bad crc", badCrc, {"OnReceiv 61", "OnError TCP MODBUS CRC Error"}},
        {"another function", otherFunction, {"OnReceiv 61", "OnError MODBUS Function Code Error"}},
        {"another function, bad crc", otherFunctionBadCrc, {"OnReceiv 61", "OnError TCP MODBUS CRC Error"}},
        {"exception with bad crc", badException, {"OnReceiv 5", "OnError TCP MODBUS CRC Error"}},
        {"short", Bytes(good.begin(), good.begin() + 7), {"OnReceiv 7", "OnError TCP MODBUS Message Length Error"}},
        {"one byte", {1}, {"OnReceiv 1", "OnError TCP MODBUS Message Length Error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        sock->deliver(c.reply);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(client->StackCount(), 1);
    }
    log.clear();
    sock->deliver(good);
    EXPECT_EQ(log[2].substr(0, 25), "OnGoodReply 1 03 38 00 00");
    EXPECT_EQ(log[2].size(), std::string("OnGoodReply 1 ").size() + 3 * 60);  // CRC included

    ASSERT_TRUE(client->WriteSingleRegister(1, 2, 3, 3000, &fs));
    log.clear();
    sock->deliver(Rtu({1, 0x86, 3}));
    EXPECT_EQ(log, (std::vector<std::string>{"OnReceiv 5", "OnException 1", "OnExceptionReply 1 86 03 "
                                                                                  + Hex(Rtu({1, 0x86, 3}).data() + 3, 2)}));
}

TEST_P(TcpClient, RandomBytesNeverCrashAndTheQueueKeepsWorking)
{
    for (TTCPModbusMode mode : {mmTCPModbus, mmRTUModbus}) {
        client->SetTCPModbusMode(mode);
        Connect();
        std::mt19937 random(1234);
        int completed = 0;
        FunctionsStr counting;
        counting.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t* p, std::uint16_t len) {
            volatile std::uint8_t sum = 0;
            for (std::uint16_t i = 0; i < len; ++i)
                sum = static_cast<std::uint8_t>(sum + p[i]);  // touches every byte it was given
            ++completed;
        };
        counting.OnExceptionReply = counting.OnGoodReply;
        client->OnReceiv = nullptr;
        client->OnError = nullptr;
        client->OnSend = nullptr;
        client->OnRequest = nullptr;
        client->OnResponse = nullptr;
        client->OnException = nullptr;
        client->OnTimeout = nullptr;
        ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, &counting));
        Bytes frame;
        for (int i = 0; i < 100000; ++i) {
            const std::size_t n = random() % 20;
            frame.resize(n);
            for (auto& b : frame)
                b = static_cast<std::uint8_t>(random());
            // Make some of them look like replies so that the later tests are reached.
            if (n > 8 && (i & 1)) {
                frame[0] = sock->sent.back()[0];
                frame[1] = sock->sent.back()[1];
                frame[2] = frame[3] = 0;
                frame[7] = static_cast<std::uint8_t>(i & 2 ? 3 : 0x83);
            }
            if (mode == mmRTUModbus && n > 0 && (i & 1))
                frame[0] = 1;
            if (mode == mmRTUModbus && n >= 3 && (i & 4))
                AppendCrc16(frame.data(), n - 2);
            sock->deliver(frame);
            if (client->StackCount() == 0) {
                ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 2, 3000, &counting));
            }
        }
        EXPECT_GT(completed, 0);
        Hook(*client);
        log.clear();
        client->Open();
        sock->completeConnect();
        ASSERT_TRUE(Read());
        if (mode == mmTCPModbus)
            Answer();
        else
            sock->deliver(Rtu({1, 3, 4, 0x12, 0x34, 0x56, 0x78}));
        EXPECT_EQ(log.back().substr(0, 29), "OnGoodReply 1 03 04 12 34 56 ");
        if (!Current())
            break;
    }
}
