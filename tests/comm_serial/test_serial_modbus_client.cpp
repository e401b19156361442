// TSerialModbusClient on the fake device, with the request timer in virtual time:
// RTU framing, replies in pieces, exception replies, malformed replies, broadcasts,
// closing, both versions of the components.

#include "comm/ModbusCrc.h"
#include "comm/serial/SerialModbusClient.h"
#include "comm/testing/CommTestAccess.h"
#include "comm/testing/FakeSerialDevice.h"
#include "PortTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace serialtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Grows the frame by two bytes and has AppendCrc16 work over the original length, so the CRC
// covers only the message and is written into the space just added; {1, 3, 0, 10, 0, 4} comes back
// as eight bytes, the size every read request in these tests is waited for by.
Bytes WithCrc(Bytes b)
{
    b.resize(b.size() + 2);
    AppendCrc16(b.data(), b.size() - 2);
    return b;
}

// Reply of unit 1 to a read of four registers: 3, 4, 5, 6.
Bytes FourRegisters(std::uint8_t unit = 1)
{
    // The frame is unit, function 3, byte count 8, four big-endian registers and the CRC: 13 bytes
    // in all. The piece splits below sum to 13, and the malformed cases are built to that length.
    // Passing another unit yields a frame that is valid in itself yet addressed elsewhere.
    return WithCrc({unit, 0x03, 0x08, 0, 3, 0, 4, 0, 5, 0, 6});
}

// One entry per request callback: Kind is "good", "exception" or "timeout", and a timeout leaves
// Unit at 0 and Data empty.
struct Reply {
    std::string Kind;
    std::uint8_t Unit = 0;
    Bytes Data;   // from the function code, CRC included
};

// Parameterized on CommVersion, so every TEST_P in this suite runs once against each version of
// the components.
class SerialClientTest : public ::testing::TestWithParam<CommVersion> {
protected:
    // The factory hands the client a fake device bound to the shared line, so Open never touches a
    // real tty. The lambda copies the shared_ptr, so each device keeps the line alive. Every event
    // and callback appends to trace, and tests compare that list to check the order in which they
    // fire.
    SerialClientTest()
    {
        TCommTestAccess::SetDeviceFactory(client, [l = line] { return std::make_unique<TFakeSerialDevice>(l); });
        client.OnRequest = [this](TModbusClient*, std::uint32_t n) { trace.push_back("Request " + std::to_string(n)); };
        client.OnSend = [this](TModbusClient*, const std::uint8_t*, std::uint16_t n) {
            trace.push_back("Send " + std::to_string(n));
        };
        client.OnReceiv = [this](TModbusClient*, const std::uint8_t*, std::uint16_t n) {
            trace.push_back("Receiv " + std::to_string(n));
            // pieces counts OnReceiv calls; Deliver waits on this count to know that an arrival
            // was processed.
            ++pieces;
        };
        client.OnResponse = [this](TModbusClient*, std::uint32_t n) { trace.push_back("Response " + std::to_string(n)); };
        client.OnException = [this](TModbusClient*, std::uint32_t n) { trace.push_back("Exception " + std::to_string(n)); };
        client.OnTimeout = [this](TModbusClient*, std::uint32_t n) { trace.push_back("Timeout " + std::to_string(n)); };
        client.OnError = [this](TModbusClient*, const std::string& m) { trace.push_back("Error " + m); };
        // The callback checks the sender and copies the n bytes at once, since the test does not
        // rely on p staying valid after the callback returns.
        callbacks.OnGoodReply = [this](TModbusClient* sender, std::uint8_t unit, const std::uint8_t* p, std::uint16_t n) {
            EXPECT_EQ(sender, &client);
            replies.push_back({"good", unit, Bytes(p, p + n)});
            trace.push_back("GoodReply");
        };
        callbacks.OnExceptionReply = [this](TModbusClient*, std::uint8_t unit, const std::uint8_t* p, std::uint16_t n) {
            replies.push_back({"exception", unit, Bytes(p, p + n)});
            trace.push_back("ExceptionReply");
        };
        callbacks.OnReplyTimeout = [this](TModbusClient* sender) {
            EXPECT_EQ(sender, &client);
            replies.push_back({"timeout", 0, {}});
            trace.push_back("ReplyTimeout");
        };
    }

    // Runs the virtual loop until done holds or limitMs runs out; the result is checked with
    // ASSERT_TRUE wherever the wait must succeed.
    bool Pump(const std::function<bool()>& done, int limitMs = 5000) { return serialtest::Pump(loop, done, limitMs); }
    // Delivers one piece and waits until the client has taken it.
    void Deliver(const Bytes& piece)
    {
        // The count is taken before the bytes arrive, so the wait is for a new OnReceiv rather
        // than one already seen. If the client raised no OnReceiv for the piece, the wait would
        // fail after the 5000 ms limit.
        const int before = pieces;
        line->Arrive(piece);
        ASSERT_TRUE(Pump([&] { return pieces > before; }));
    }
    // Waits until the frames written reach n bytes in all.
    void WaitWritten(std::size_t n) { ASSERT_TRUE(line->WaitWritten(n, std::chrono::seconds(5))); }
    // Picks expectations that differ by version, such as whether the OnTimeout event and the
    // timeout counter move.
    bool Current() const { return GetParam() == CommVersion::Current; }

    // Virtual time: request time-outs fire only when a test calls advance, so 2999 and 3000 ms can
    // be told apart exactly.
    platform::VirtualEventLoop loop;
    // Shared by the fixture and every fake device the client opens, so tests can inject arrivals,
    // read what was written and set open failures.
    std::shared_ptr<TFakeSerialLine> line = std::make_shared<TFakeSerialLine>();
    // Declared after loop, so loop is built first and destroyed last; the client never outlives
    // the loop it was given.
    TSerialModbusClient client{loop, GetParam()};
    FunctionsStr callbacks;
    std::vector<std::string> trace;
    std::vector<Reply> replies;
    int pieces = 0;
};

// The frame ReadHoldingRegisters(1, 10, 4, ...) must write: unit 1, function 3, address 10, count
// 4, CRC.
const Bytes ReadFourFrame = WithCrc({1, 3, 0, 10, 0, 4});

} // namespace

// The lambda names each instance Older or Current, and that name is added to every test's name.
INSTANTIATE_TEST_SUITE_P(BothVersions, SerialClientTest,
                         ::testing::Values(CommVersion::Older, CommVersion::Current),
                         [](const auto& info) { return info.param == CommVersion::Older ? "Older" : "Current"; });

// Defaults are COM 1, 19200 baud, 8 data bits, even parity, one stop bit and no flow control.
// Unsupported values (12345 baud, 3 data bits) leave the previous setting in place instead of
// being stored or clamped.
TEST_P(SerialClientTest, PortDefaultsAndPassThroughSettings)
{
    EXPECT_EQ(client.GetCommNumber(), 1);
    EXPECT_EQ(client.GetBaudRate(), 19200);
    EXPECT_EQ(client.GetDataBits(), 8);
    EXPECT_EQ(client.GetParity(), paEven);
    EXPECT_EQ(client.GetStopBits(), sb1_0);
    EXPECT_EQ(TCommTestAccess::Port(client).Control(), ccNone);
    client.SetBaudRate(12345);
    EXPECT_EQ(client.GetBaudRate(), 19200);
    client.SetBaudRate(9600);
    EXPECT_EQ(client.GetBaudRate(), 9600);
    client.SetDataBits(3);
    EXPECT_EQ(client.GetDataBits(), 8);
    client.SetCommNumber(3);
    EXPECT_EQ(TCommTestAccess::Port(client).ComNumber(), 3);
    // 0x4B37 is the published check value of CRC-16/MODBUS over the ASCII digits 1 to 9.
    EXPECT_EQ(TSerialModbusClient::ModbusCRC(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0x4B37);
}

TEST_P(SerialClientTest, ReadPutsTheRtuFrameOnTheLineAndDeliversTheReply)
{
    int connects = 0;
    // OnConnect passes the port object and error 0 on success; it must fire exactly once per Open.
    client.SetOnConnect([&](TCommPort* sender, int error) {
        EXPECT_EQ(sender, &TCommTestAccess::Port(client));
        EXPECT_EQ(error, 0);
        ++connects;
    });
    client.Open();
    ASSERT_TRUE(client.IsActive());
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(line->Path, TCommPort::DeviceName(1));

    // 28 registers from address 0: 01 03 0000 001C followed by the CRC bytes 44 03. The trace
    // shows that OnRequest and OnSend both run inside the call, before it returns.
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 0, 28, 3000, &callbacks));
    EXPECT_EQ(trace, (std::vector<std::string>{"Request 1", "Send 8"}));   // inside the call
    WaitWritten(8);
    EXPECT_EQ(line->Written(), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x1C, 0x44, 0x03}));

    // Byte count 56 is 2 × 28. Register k is k>>8 (always 0 here) then the low byte of k×3, so
    // register 27 ends in 81. With the unit, function, count and CRC the frame is 3 + 56 + 2 = 61
    // bytes, as the Receiv 61 event shows. Data starts at the function code, so it holds 60 of
    // them.
    Bytes reply{1, 3, 56};
    for (int k = 0; k < 28; ++k) {
        reply.push_back(static_cast<std::uint8_t>(k >> 8));
        reply.push_back(static_cast<std::uint8_t>(k * 3));
    }
    Deliver(WithCrc(reply));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Kind, "good");
    EXPECT_EQ(replies[0].Unit, 1);
    ASSERT_EQ(replies[0].Data.size(), 60u);   // function code .. CRC
    EXPECT_EQ(replies[0].Data[0], 3);
    EXPECT_EQ(replies[0].Data[1], 56);
    EXPECT_EQ(replies[0].Data[2 + 2 * 27 + 1], 81);   // register 27 at pMsg + 2 + 2k
    EXPECT_EQ(trace, (std::vector<std::string>{"Request 1", "Send 8", "Receiv 61", "Response 1", "GoodReply"}));
    // After a good reply the request timer is stopped, so no repeat or time-out can follow.
    EXPECT_FALSE(client.ModbusTimer().Enabled());
    // The transmitter line is not used: DTR and RTS stay low.
    EXPECT_FALSE(line->Dtr || line->Rts);
}

TEST_P(SerialClientTest, WritesFrameFunctionsSixAndSixteen)
{
    client.Open();
    // A function-6 reply echoes the request, so feeding back the frame that was sent completes it;
    // its Data is 7 bytes: function, address, value and CRC.
    ASSERT_TRUE(client.WriteSingleRegister(7, 0x0102, 0xBEEF, 3000, &callbacks));
    const Bytes six = WithCrc({7, 6, 1, 2, 0xBE, 0xEF});
    WaitWritten(six.size());
    Deliver(six);   // the echo is the reply
    const std::uint16_t values[] = {1, 0xFFFF};
    ASSERT_TRUE(client.WriteMultipleRegisters(7, 0x10, 2, values, 3000, &callbacks));
    // Function 16 carries the address, the count 2, the byte count 4 and the big-endian values
    // 0001 and FFFF: 13 bytes. The reply echoes only the address and count, 8 bytes with the CRC.
    const Bytes sixteen = WithCrc({7, 16, 0, 0x10, 0, 2, 4, 0, 1, 0xFF, 0xFF});
    WaitWritten(six.size() + sixteen.size());
    Bytes written = line->Written();
    // Written holds every byte put on the line since the start, so the second frame is taken from
    // after the first.
    EXPECT_EQ(Bytes(written.begin() + static_cast<long>(six.size()), written.end()), sixteen);
    Deliver(WithCrc({7, 16, 0, 0x10, 0, 2}));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].Kind, "good");
    EXPECT_EQ(replies[0].Data.size(), 7u);
    EXPECT_EQ(replies[1].Kind, "good");
    EXPECT_EQ(replies[1].Unit, 7);
}

TEST_P(SerialClientTest, ReplyInPiecesCompletesWithTheLastPiece)
{
    // Each split sums to the 13 bytes of the reply, so completion must wait for the byte count
    // plus CRC; {12, 1} holds back only the last CRC byte. The same open client serves every split
    // in turn, each request starting after the previous one completed.
    const Bytes reply = FourRegisters();
    const std::vector<std::vector<std::size_t>> splits = {
        {1, 12}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {5, 5, 3}, {11, 2}, {12, 1}};
    client.Open();
    for (const auto& split : splits) {
        replies.clear();
        ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
        std::size_t at = 0;
        for (std::size_t i = 0; i < split.size(); ++i) {
            EXPECT_TRUE(replies.empty()) << "completed early, piece " << i;
            Deliver(Bytes(reply.begin() + static_cast<long>(at), reply.begin() + static_cast<long>(at + split[i])));
            at += split[i];
        }
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].Kind, "good");
        // Data is the frame without its leading unit byte.
        EXPECT_EQ(replies[0].Data, Bytes(reply.begin() + 1, reply.end()));
    }
}

TEST_P(SerialClientTest, ExceptionReplyIsDeliveredWithItsCrc)
{
    client.Open();
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    // 0x83 is function 3 with the high bit set, and 2 is the exception code; the frame is 5 bytes
    // and Data keeps 4 of them, CRC included. The OnException event fires just before the
    // ExceptionReply callback, and the exception counter rises to 1.
    Deliver(WithCrc({1, 0x83, 0x02}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Kind, "exception");
    ASSERT_EQ(replies[0].Data.size(), 4u);
    EXPECT_EQ(replies[0].Data[0], 0x83);
    EXPECT_EQ(replies[0].Data[1], 0x02);
    EXPECT_EQ(trace.back(), "ExceptionReply");
    EXPECT_EQ(trace[trace.size() - 2], "Exception 1");
    EXPECT_EQ(client.GetExceptions(), 1u);
}

// Each of these is no reply to the request: nothing is delivered, the request is
// sent again after its time-out, and ends by OnReplyTimeout after the second.
TEST_P(SerialClientTest, MalformedRepliesLeadToTheRepeatAndTheTimeout)
{
    const Bytes good = FourRegisters();
    // Flipping the lowest bit of the last CRC byte is enough to break the check while keeping the
    // 13-byte length.
    Bytes badCrc = good;
    badCrc.back() ^= 0x01;
    Bytes badExceptionCrc = WithCrc({1, 0x83, 0x02});
    // Index 3 is the first CRC byte of the 5-byte exception frame.
    badExceptionCrc[3] ^= 0xFF;
    Bytes tooLong = good;
    // Fourteen bytes: one more than the reply a four-register read must have.
    tooLong.push_back(0);
    const struct {
        const char* Name;
        std::vector<Bytes> Pieces;
    } cases[] = {
        {"bad CRC", {badCrc}},
        {"exception with bad CRC", {badExceptionCrc}},
        {"other unit", {FourRegisters(2)}},
        {"garbage before the reply", {Bytes{0xFF}, good}},
        {"piece longer than expected", {tooLong}},
        {"short reply", {Bytes(good.begin(), good.begin() + 10)}},
        {"exception of another function", {WithCrc({1, 0x86, 0x02})}},
        {"right length and CRC, another function", {WithCrc({1, 0x04, 0x08, 0, 3, 0, 4, 0, 5, 0, 6})}},
        {"right length and CRC, function + 0x80", {WithCrc({1, 0x83, 0x08, 0, 3, 0, 4, 0, 5, 0, 6})}},
        {"empty-looking noise", {Bytes(13, 0)}},
    };
    client.Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        replies.clear();
        trace.clear();
        // Written accumulates across cases, so the expected totals start from what earlier cases
        // sent: 8 more for the request, 16 after the repeat.
        const std::size_t sentBefore = line->Written().size();
        ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
        WaitWritten(sentBefore + 8);
        for (const Bytes& piece : c.Pieces)
            Deliver(piece);
        EXPECT_TRUE(replies.empty());
        // With a 3000 ms time-out, 2999 ms must show a single send and the 3000th ms the repeat; a
        // further 3000 ms ends the request with OnReplyTimeout, so the next case starts on an idle
        // client.
        loop.advance(2999);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "Send 8"), 1);
        loop.advance(1);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "Send 8"), 2);   // the repeat
        WaitWritten(sentBefore + 16);
        Bytes written = line->Written();
        EXPECT_EQ(Bytes(written.end() - 8, written.end()), ReadFourFrame);
        loop.advance(3000);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].Kind, "timeout");
        // The OnReplyTimeout callback comes in both versions; the OnTimeout event fires once in
        // the Current version and not at all in the Older one.
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const std::string& t) { return t.rfind("Timeout", 0) == 0; }),
                  Current() ? 1 : 0);
    }
}

TEST_P(SerialClientTest, LateReplyToAnotherWriteIsNotTakenAsTheReply)
{
    // A function-6 echo has the length of a function-16 reply: taken as one, a write
    // that never happened would be reported done.
    client.Open();
    // Each function-16 frame here is 13 bytes, so the totals written are 13, 26 after the repeat,
    // and 39 after the next request. The 8-byte function-6 echo has the same length as a
    // function-16 reply.
    const std::uint16_t values[] = {5, 6};
    ASSERT_TRUE(client.WriteMultipleRegisters(1, 10, 2, values, 3000, &callbacks));
    WaitWritten(13);
    Deliver(WithCrc({1, 6, 0, 10, 0, 5}));
    EXPECT_TRUE(replies.empty());
    loop.advance(3000);
    WaitWritten(26);   // the repeat
    Deliver(WithCrc({1, 6, 0, 10, 0, 5}));
    loop.advance(3000);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Kind, "timeout");

    // The right reply still completes a write.
    replies.clear();
    ASSERT_TRUE(client.WriteMultipleRegisters(1, 10, 2, values, 3000, &callbacks));
    WaitWritten(39);
    Deliver(WithCrc({1, 16, 0, 10, 0, 2}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Kind, "good");
}

TEST_P(SerialClientTest, RepeatResetsTheCollectionAfterGarbage)
{
    // The noise bytes come first, so the collected input does not start with the frame and the
    // complete frame after them is not accepted. Only the repeat starts collection afresh, and
    // then a clean frame completes. The repeat counts as a second request.
    client.Open();
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    Deliver({0x55, 0x01});   // noise before the reply
    Deliver(FourRegisters());
    EXPECT_TRUE(replies.empty());
    loop.advance(3000);      // repeat
    Deliver(FourRegisters());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Kind, "good");
    EXPECT_EQ(client.GetRequests(), 2u);
}

TEST_P(SerialClientTest, RandomBytesNeverGiveAWrongCallback)
{
    client.Open();
    // A fixed seed makes the byte sequence the same on every run. One byte in four is forced to 1
    // so that frames starting with unit 1 come up often.
    std::mt19937 rng(1234);
    int requests = 0;
    for (int round = 0; round < 150; ++round) {
        replies.clear();
        ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
        ++requests;
        // Each round sends one to four pieces of up to 299 bytes; an empty piece is skipped since
        // Deliver would have no OnReceiv to wait for.
        const int n = 1 + static_cast<int>(rng() % 4);
        for (int p = 0; p < n; ++p) {
            Bytes piece(rng() % 300);
            for (auto& b : piece)
                b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 1 : rng());
            if (!piece.empty())
                Deliver(piece);
        }
        for (const Reply& r : replies) {
            if (r.Kind == "timeout")
                continue;
            // Whatever was accepted is a whole frame of unit 1 with a good CRC.
            Bytes frame{r.Unit};
            frame.insert(frame.end(), r.Data.begin(), r.Data.end());
            EXPECT_EQ(r.Unit, 1);
            EXPECT_TRUE(CheckCrc16(frame.data(), frame.size()));
        }
        // 6000 ms covers the time-out, the single repeat and its own time-out, so every round ends
        // with the queue empty whatever arrived.
        loop.advance(6000);   // end it, one way or another
        EXPECT_EQ(client.StackCount(), 0);
    }
    EXPECT_EQ(requests, 150);
}

// Unit 0 is a broadcast: nothing answers, it is not repeated, and it ends after 200 ms with
// OnReplyTimeout; the read queued behind it is sent only then, as the request count going from 1
// to 2 shows.
TEST_P(SerialClientTest, BroadcastGoesOutOnceAndEndsAfter200ms)
{
    client.Open();
    ASSERT_TRUE(client.WriteSingleRegister(0, 5, 1, 3000, &callbacks));
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));   // queued behind it
    EXPECT_EQ(client.GetRequests(), 1u);
    const Bytes broadcast = WithCrc({0, 6, 0, 5, 0, 1});
    WaitWritten(broadcast.size());
    loop.advance(199);
    EXPECT_TRUE(replies.empty());
    loop.advance(1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Kind, "timeout");
    EXPECT_EQ(client.GetRequests(), 2u);   // the read went out at once
    WaitWritten(broadcast.size() + 8);
    Bytes written = line->Written();
    // The broadcast frame is 8 bytes, so the read frame starts right after it.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), broadcast);
    EXPECT_EQ(Bytes(written.begin() + 8, written.end()), ReadFourFrame);
    EXPECT_EQ(client.GetTimeouts(), Current() ? 1u : 0u);
}

TEST_P(SerialClientTest, CloseWhileARequestIsOnTheWireCallsNothingLater)
{
    int disconnects = 0;
    client.SetOnDisconnect([&](TCommPort* sender) {
        EXPECT_EQ(sender, &TCommTestAccess::Port(client));
        ++disconnects;
    });
    client.Open();
    // Two requests are queued; Close must drop both and raise OnDisconnect once.
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    client.Close();
    EXPECT_FALSE(client.IsActive());
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(client.StackCount(), 0);
    line->Arrive(FourRegisters());
    // A predicate that never holds just runs the loop for 50 ms, so any work posted by the late
    // arrival gets its chance to run.
    Pump([] { return false; }, 50);
    loop.advance(20000);
    EXPECT_TRUE(replies.empty());
    // A request on the closed client is refused and raises OnError with Connection Error.
    EXPECT_FALSE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    EXPECT_EQ(trace.back(), "Error Connection Error");
}

TEST_P(SerialClientTest, CloseFromInsideTheReplyCallback)
{
    int disconnects = 0;
    client.SetOnDisconnect([&](TCommPort*) { ++disconnects; });
    // Closes the client from inside its own reply callback; the second queued request must be
    // dropped without a callback.
    callbacks.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
        replies.push_back({"good", 1, {}});
        client.Close();
    };
    client.Open();
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));   // discarded by the Close
    Deliver(FourRegisters());
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(client.IsActive());
    // No port threads are left running after the Close.
    EXPECT_EQ(TCommTestAccess::ThreadCount(TCommTestAccess::Port(client)), 0);
    loop.advance(10000);
    EXPECT_EQ(replies.size(), 1u);
    // And the client opens again and works.
    callbacks.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
        replies.push_back({"good", 1, {}});
    };
    client.Open();
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    Deliver(FourRegisters());
    EXPECT_EQ(replies.size(), 2u);
}

TEST_P(SerialClientTest, CloseFromInsideOnRequestFreesTheRequestSafely)
{
    // The request ends inside its own transmission: OnSend still reports the frame
    // that went out, and nothing of the request is touched or called later.
    Bytes sent;
    // OnRequest fires before the send, so the Close happens while the request is being sent.
    client.OnRequest = [&](TModbusClient*, std::uint32_t) { client.Close(); };
    client.OnSend = [&](TModbusClient*, const std::uint8_t* p, std::uint16_t n) { sent.assign(p, p + n); };
    client.Open();
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    EXPECT_EQ(sent, ReadFourFrame);
    EXPECT_FALSE(client.IsActive());
    EXPECT_EQ(client.StackCount(), 0);
    loop.advance(10000);
    EXPECT_TRUE(replies.empty());
}

TEST_P(SerialClientTest, RequestFromInsideTheCallbackGoesOutRightAfter)
{
    int chained = 0;
    // Each good reply queues the next read from inside the callback, five requests in all. The
    // write total grows by 8 each time, and the request count of 5 shows that no repeat was
    // needed.
    callbacks.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
        if (++chained < 5)
            client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks);
    };
    client.Open();
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    for (int i = 1; i <= 5; ++i) {
        WaitWritten(8u * i);
        Deliver(FourRegisters());
    }
    EXPECT_EQ(chained, 5);
    EXPECT_EQ(client.GetRequests(), 5u);
}

TEST_P(SerialClientTest, StaleInputIsDiscardedAndAnInstantReplyIsKept)
{
    // The far end answers inside the driver's write, before the GUI thread has
    // returned from the request call.
    line->OnWritten = [l = line](const Bytes&) { l->Arrive(FourRegisters()); };
    client.Open();
    line->Arrive({0x01, 0x03});   // left over from an earlier exchange
    // Waits until the two stale bytes sit in the port's input buffer, so they are already there
    // when the first request starts; each of the 100 requests must still end with a good reply.
    ASSERT_TRUE(WaitFor([&] { return TCommTestAccess::Port(client).InBuffUsed() == 2; }));
    for (int i = 0; i < 100; ++i) {
        replies.clear();
        ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
        ASSERT_TRUE(Pump([&] { return !replies.empty(); }));
        ASSERT_EQ(replies[0].Kind, "good") << "request " << i;
    }
    line->OnWritten = nullptr;
}

TEST_P(SerialClientTest, PortClosedUnderARequestReportsSerialConnectionError)
{
    int disconnects = 0;
    client.SetOnDisconnect([&](TCommPort*) { ++disconnects; });
    client.Open();
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    // Changing the port number closes the port and raises OnDisconnect, yet the pending request
    // stays queued.
    client.SetCommNumber(2);   // closes the port, keeps the queue
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(client.StackCount(), 1);
    // The repeat at 3000 ms cannot send and raises Serial Connection Error; at 6000 ms the request
    // ends by its time-out and the queue empties.
    loop.advance(3000);        // the repeat finds the port closed
    EXPECT_EQ(trace.back(), "Error Serial Connection Error");
    EXPECT_TRUE(replies.empty());
    loop.advance(3000);        // and the request still ends by its time-out
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Kind, "timeout");
    EXPECT_EQ(client.StackCount(), 0);
    EXPECT_FALSE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    EXPECT_EQ(trace.back(), "Error Connection Error");
}

TEST_P(SerialClientTest, PortThatCannotOpenRaisesNothingAndLogsIt)
{
    namespace fs = std::filesystem;
    // A folder per process and per version, so both instances and parallel runs write apart.
    const fs::path dir = fs::temp_directory_path() / ("serial_log_" + std::to_string(::getpid()) +
                                                      (Current() ? "_c" : "_o"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    client.SetLogFilePath(dir.string() + "/");
    client.SetLogFileLevel(2);
    client.SetLogFileEnabled(true);
    int connects = 0;
    client.SetOnConnect([&](TCommPort*, int) { ++connects; });
    // The first Open fails: no OnConnect and the client stays inactive; the second Open uses the
    // working line.
    line->FailOpen = true;
    client.Open();
    EXPECT_FALSE(client.IsActive());
    EXPECT_EQ(connects, 0);
    line->FailOpen = false;
    client.Open();
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
    Deliver(FourRegisters());
    client.Close();
    std::string text;
    // The text of every file in the folder is joined, and messages are then located with find.
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        text += ss.str();
    }
    fs::remove_all(dir);
    const auto at = [&](const std::string& s) { return text.find(s); };
    ASSERT_NE(at("Serial Modbus Client Not Opened"), std::string::npos) << text;
    ASSERT_NE(at("Serial Modbus Client Opened"), std::string::npos);
    // Frames are logged as hex bytes each followed by a space, like BytesToHexStr's "12 34 "; S
    // marks a sent frame and R a received one.
    ASSERT_NE(at("S: 01 03 00 0A 00 04 "), std::string::npos);
    ASSERT_NE(at("R: 01 03 08 00 03 "), std::string::npos);
    ASSERT_NE(at("Serial Modbus Client Closed"), std::string::npos);
    // Needles are chosen so that none matches inside another: "Client Opened" is not a substring
    // of "Client Not Opened", whereas a bare "Opened" would be.
    EXPECT_LT(at("Not Opened"), at("Client Opened"));
    EXPECT_LT(at("S: "), at("R: "));
    EXPECT_LT(at("R: "), at("Client Closed"));
}

TEST_P(SerialClientTest, FailedOpenKeepsItsReasonUntilAnOpenSucceeds)
{
    client.SetCommNumber(3);
    const std::string device = TCommPort::DeviceName(3);
    for (const bool busy : {false, true}) {
        // First a missing device, reported as ENOENT, then one already held open, reported as
        // EBUSY; each time the device name and error are kept, and no event is raised.
        line->FailOpen = !busy;
        line->IsOpen = busy;   // another program holds the device
        client.Open();
        EXPECT_FALSE(client.IsActive());
        EXPECT_EQ(client.LastOpenDevice(), device);
        EXPECT_EQ(client.LastOpenError(), busy ? EBUSY : ENOENT);
        EXPECT_TRUE(trace.empty());   // nothing is raised and nothing sent
    }
    line->FailOpen = false;
    line->IsOpen = false;
    client.Open();
    EXPECT_TRUE(client.IsActive());
    // A successful Open resets the kept error to 0.
    EXPECT_EQ(client.LastOpenError(), 0);
}

TEST_P(SerialClientTest, NoTransmitterEmptyChainWithoutADirectionLine)
{
    // No direction line is configured: the port neither waits for the line to empty
    // nor hands the transmitter-empty event to the GUI thread.
    client.Open();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client.ReadHoldingRegisters(1, 10, 4, 3000, &callbacks));
        WaitWritten(8 * (i + 1));
        Deliver(FourRegisters());
    }
    EXPECT_EQ(replies.size(), 3u);
    // No direction line: the port never asks the line to wait until its output is sent, and it
    // sets no handler for the transmitter-empty event.
    EXPECT_FALSE(TCommTestAccess::Port(client).OnTxDSignal);
    // The line's counters are read under its mutex, which stays held until the end of the test.
    std::lock_guard lock(line->Mutex);
    EXPECT_EQ(line->WaitSentCalls, 0);
}

TEST_P(SerialClientTest, HandlerThatDestroysItsClientIsSurvived)
{
    // Forbidden, yet the converter manager recreates its client on a mode change: every
    // event and callback of a request may destroy the client (under the sanitizers a
    // read of freed memory fails the test).
    enum Hook { OnReceiv, OnResponse, OnGoodReply, OnException, OnExceptionReply, OnRequest, OnSend, OnReplyTimeout };
    const struct {
        const char* Name;
        Hook Where;
    } cases[] = {
        {"OnReceiv", OnReceiv},       {"OnResponse", OnResponse},       {"OnGoodReply", OnGoodReply},
        {"OnException", OnException}, {"OnExceptionReply", OnExceptionReply}, {"OnRequest", OnRequest},
        {"OnSend", OnSend},           {"OnReplyTimeout", OnReplyTimeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own client and line; the line is held here, so it outlives the client
        // that is destroyed.
        auto doomed = std::make_unique<TSerialModbusClient>(loop, GetParam());
        auto l = std::make_shared<TFakeSerialLine>();
        TCommTestAccess::SetDeviceFactory(*doomed, [l] { return std::make_unique<TFakeSerialDevice>(l); });
        doomed->Open();
        // Resets the owner, destroying the client from inside one of its own handlers; every later
        // step checks doomed first.
        auto kill = [&] { doomed.reset(); };
        FunctionsStr fs;
        const bool exception = c.Where == OnException || c.Where == OnExceptionReply;
        switch (c.Where) {
        case OnReceiv: doomed->OnReceiv = [&](TModbusClient*, const std::uint8_t*, std::uint16_t) { kill(); }; break;
        case OnResponse: doomed->OnResponse = [&](TModbusClient*, std::uint32_t) { kill(); }; break;
        case OnException: doomed->OnException = [&](TModbusClient*, std::uint32_t) { kill(); }; break;
        case OnRequest: doomed->OnRequest = [&](TModbusClient*, std::uint32_t) { kill(); }; break;
        case OnSend: doomed->OnSend = [&](TModbusClient*, const std::uint8_t*, std::uint16_t) { kill(); }; break;
        case OnGoodReply: fs.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { kill(); }; break;
        case OnExceptionReply:
            fs.OnExceptionReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { kill(); };
            break;
        case OnReplyTimeout: fs.OnReplyTimeout = [&](TModbusClient*) { kill(); }; break;
        }
        // For OnRequest and OnSend the client dies inside this first call, so the second request
        // is skipped.
        doomed->ReadHoldingRegisters(1, 10, 4, 3000, &fs);
        if (doomed)
            doomed->ReadHoldingRegisters(1, 20, 4, 3000, &fs);   // queued behind it
        if (doomed) {
            ASSERT_TRUE(l->WaitWritten(8, std::chrono::seconds(5)));
            if (c.Where == OnReplyTimeout)
                loop.advance(6000);
            else
                l->Arrive(exception ? WithCrc({1, 0x83, 2}) : FourRegisters());
        }
        // Waits until the hook has run; then 10 s of virtual time and a short pump give anything
        // left behind a chance to run.
        ASSERT_TRUE(Pump([&] { return !doomed; }));
        loop.advance(10000);
        Pump([] { return false; }, 20);
    }
}

TEST_P(SerialClientTest, DestroyingAnOpenClientRaisesNothing)
{
    int events = 0;
    {
        TSerialModbusClient other(loop, GetParam());
        auto l = std::make_shared<TFakeSerialLine>();
        TCommTestAccess::SetDeviceFactory(other, [l] { return std::make_unique<TFakeSerialDevice>(l); });
        other.SetOnDisconnect([&](TCommPort*) { ++events; });
        other.Open();
        FunctionsStr fs;
        fs.OnReplyTimeout = [&](TModbusClient*) { ++events; };
        fs.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { ++events; };
        ASSERT_TRUE(other.ReadHoldingRegisters(1, 10, 4, 3000, &fs));
        l->Arrive(FourRegisters());
        // The reply bytes must be in the port's buffer before the client is destroyed with its
        // request still pending; afterwards neither OnDisconnect nor any callback may fire, even
        // after 10 s of virtual time.
        ASSERT_TRUE(WaitFor([&] { return TCommTestAccess::Port(other).InBuffUsed() > 0; }));
    }
    loop.advance(10000);
    EXPECT_EQ(events, 0);
}

TEST(SerialOpenFailure, MessageNamesThePortTheDeviceAndWhy)
{
    // COM1 pointed at an adapter (the variable names /dev/ttyUSB0), or left on the
    // port's own device (/dev/ttyS0: the variable is not set).
    const std::string notThere = "No such device. Is the adapter plugged in? \"ls /dev/serial/by-id/\" lists the "
                                 "adapters present.";
    // The text is "Cannot open COMn (device): " and a reason chosen by errno. For ENOENT, ENODEV
    // and ENXIO the hint depends on the device: COMn's own device (/dev/ttyS0 for COM1, /dev/ttyS3
    // for COM4) gets the advice to set the variable, and any other device gets the
    // unplugged-adapter advice. ENOTTY always gets the set-the-variable advice, while EBUSY and
    // EIO get plain text.
    const std::string setDevice = "Set COM1 to the adapter's device, e.g. COM1=/dev/ttyUSB0.";
    const struct {
        const char* Device;
        int Error;
        std::string Text;
    } cases[] = {
        {"/dev/ttyUSB0", EACCES, "Permission denied. Add your user to the \"dialout\" group and log in again."},
        {"/dev/ttyUSB0", ENOENT, notThere},
        {"/dev/ttyUSB0", ENODEV, notThere},
        {"/dev/ttyUSB0", ENXIO, notThere},
        {"/dev/ttyS0", ENOENT, "No such device. " + setDevice},
        {"/dev/ttyS0", ENXIO, "No such device. " + setDevice},
        {"/dev/ttyUSB0", ENOTTY, "Not a serial port. " + setDevice},
        {"/dev/ttyS0", ENOTTY, "Not a serial port. " + setDevice},
        {"/dev/ttyUSB0", EBUSY, "Device or resource busy."},
        {"/dev/ttyUSB0", EIO, "Input/output error."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SerialOpenFailureMessage(1, c.Device, c.Error),
                  std::string("Cannot open COM1 (") + c.Device + "): " + c.Text)
            << c.Device << " " << c.Error;
    // EPERM gets the same dialout advice as EACCES.
    EXPECT_EQ(SerialOpenFailureMessage(4, "/dev/ttyS3", EPERM),
              "Cannot open COM4 (/dev/ttyS3): Permission denied. Add your user to the \"dialout\" group and log in "
              "again.");
    // COM4's own device is /dev/ttyS3; /dev/ttyS0 there was named by COM4.
    EXPECT_EQ(SerialOpenFailureMessage(4, "/dev/ttyS3", ENOENT),
              "Cannot open COM4 (/dev/ttyS3): No such device. Set COM4 to the adapter's device, e.g. COM4=/dev/ttyUSB0.");
    // /dev/ttyS0 is not COM4's own device, so it counts as named by the variable and gets the
    // adapter hint.
    EXPECT_EQ(SerialOpenFailureMessage(4, "/dev/ttyS0", ENOENT), "Cannot open COM4 (/dev/ttyS0): " + notThere);
}
