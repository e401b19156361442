// The port on a real terminal device (termios, pseudo-terminal pair) and the RTU
// client against a libmodbus RTU server on the far end: the peer we did not write.

#include "comm/ModbusCrc.h"
#include "comm/serial/CommPort.h"
#include "comm/serial/SerialModbusClient.h"
#include "comm/testing/CommTestAccess.h"
#include "platform/core/PollEventLoop.h"
#include "PortTestSupport.h"
#include "PtyPeer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

using namespace serialtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes WithCrc(Bytes b)
{
    // Grows the buffer by the two CRC bytes first, so AppendCrc16 covers the original payload and
    // writes into the new tail: 11 bytes in, 13 out.
    b.resize(b.size() + 2);
    AppendCrc16(b.data(), b.size() - 2);
    return b;
}

// Each test names its pseudo-terminal as COM7.
class PtyTest : public ::testing::Test {
protected:
    // Overwrites any earlier COM7 so the port opens this test's pseudo-terminal; the destructor
    // removes it so no later test finds a stale path.
    PtyTest() { setenv("COM7", pty.SlavePath.c_str(), 1); }
    ~PtyTest() override { unsetenv("COM7"); }
    PtyPair pty;
    platform::PollEventLoop loop;
};

// One recorded callback: Kind is "good", "exception" or "timeout"; the payload is copied into Data
// so it can be compared after the callback returns.
struct Outcome {
    std::string Kind;
    std::uint8_t Unit = 0;
    Bytes Data;
};

class RtuPtyTest : public PtyTest {
protected:
    RtuPtyTest()
    {
        client.SetCommNumber(7);
        // Counts every hand-off of received bytes to the client; Piece waits on this counter.
        client.OnReceiv = [this](TModbusClient*, const std::uint8_t*, std::uint16_t) { ++pieces; };
        callbacks.OnGoodReply = [this](TModbusClient*, std::uint8_t unit, const std::uint8_t* p, std::uint16_t n) {
            outcomes.push_back({"good", unit, Bytes(p, p + n)});
        };
        callbacks.OnExceptionReply = [this](TModbusClient*, std::uint8_t unit, const std::uint8_t* p, std::uint16_t n) {
            outcomes.push_back({"exception", unit, Bytes(p, p + n)});
        };
        // A timeout carries no unit or payload, so it is recorded as unit 0 with empty Data.
        callbacks.OnReplyTimeout = [this](TModbusClient*) { outcomes.push_back({"timeout", 0, {}}); };
    }
    // runUntil reports whether the predicate came true before limitMs; tests assert on that
    // result.
    bool WaitOutcomes(std::size_t n, int limitMs = 5000)
    {
        return loop.runUntil([&] { return outcomes.size() >= n; }, limitMs);
    }
    // The far end sends a piece and the client takes it in.
    void Piece(const Bytes& bytes)
    {
        // The count is taken before sending, so the wait below ends only when the client has taken
        // this send and not an earlier one.
        const int before = pieces;
        pty.Send(bytes);
        ASSERT_TRUE(loop.runUntil([&] { return pieces > before; }, 5000));
    }

    TSerialModbusClient client{loop, CommVersion::Older};
    FunctionsStr callbacks;
    std::vector<Outcome> outcomes;
    int pieces = 0;
};

} // namespace

TEST_F(RtuPtyTest, FunctionsThreeSixSixteenAndAnExceptionAgainstLibmodbus)
{
    RtuServer server(pty.Master, 1);
    {
        std::lock_guard lock(server.MapMutex());
        // Register k holds 1000 + 7k, for example register 27 holds 1189.
        for (int k = 0; k < 28; ++k)
            server.Map->tab_registers[k] = static_cast<std::uint16_t>(1000 + 7 * k);
    }
    client.Open();
    ASSERT_TRUE(client.IsActive());

    ASSERT_TRUE(client.ReadHoldingRegisters(1, 0, 28, 3000, &callbacks));
    ASSERT_TRUE(WaitOutcomes(1));
    // Unit 1, function 3, start 0, count 0x001C (28), then the CRC bytes 0x44 0x03.
    ASSERT_EQ(server.Requests().at(0), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x1C, 0x44, 0x03}));
    ASSERT_EQ(outcomes[0].Kind, "good");
    // Data starts at the function byte: function, byte count, 28 registers of 2 bytes, and the
    // 2-byte CRC.
    ASSERT_EQ(outcomes[0].Data.size(), 1u + 1 + 56 + 2);
    for (int k = 0; k < 28; ++k)
        EXPECT_EQ(ReadWordBE(outcomes[0].Data.data(), 2 + 2 * k), 1000 + 7 * k) << k;

    ASSERT_TRUE(client.WriteSingleRegister(1, 40, 0xA55A, 3000, &callbacks));
    const std::uint16_t values[] = {11, 22, 33};
    // Issued while the single write is outstanding, so it waits in the client's queue and goes out
    // after that reply.
    ASSERT_TRUE(client.WriteMultipleRegisters(1, 50, 3, values, 3000, &callbacks));   // queued
    ASSERT_TRUE(WaitOutcomes(3));
    EXPECT_EQ(outcomes[1].Kind, "good");
    EXPECT_EQ(outcomes[2].Kind, "good");
    {
        std::lock_guard lock(server.MapMutex());
        EXPECT_EQ(server.Map->tab_registers[40], 0xA55A);
        EXPECT_EQ(server.Map->tab_registers[50], 11);
        EXPECT_EQ(server.Map->tab_registers[51], 22);
        EXPECT_EQ(server.Map->tab_registers[52], 33);
    }

    // Beyond the server's table: illegal data address.
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 190, 20, 3000, &callbacks));
    ASSERT_TRUE(WaitOutcomes(4));
    EXPECT_EQ(outcomes[3].Kind, "exception");
    // 0x83 is function 3 with the high bit set, and 0x02 is illegal data address (190 + 20 runs
    // past the table); the last two bytes are the CRC, taken from the reply itself.
    EXPECT_EQ(outcomes[3].Data, (Bytes{0x83, 0x02, outcomes[3].Data[2], outcomes[3].Data[3]}));
    // The exception is counted apart from the three good responses.
    EXPECT_EQ(client.GetResponses(), 3u);
    EXPECT_EQ(client.GetExceptions(), 1u);
    client.Close();
}

TEST_F(RtuPtyTest, ReplyInPiecesCompletes)
{
    client.Open();
    // Unit 1, function 3, byte count 8, registers 1 to 4, then the CRC: 13 bytes.
    const Bytes reply = WithCrc({1, 3, 8, 0, 1, 0, 2, 0, 3, 0, 4});
    for (const bool byteByByte : {false, true}) {
        outcomes.clear();
        ASSERT_TRUE(client.ReadHoldingRegisters(1, 0, 4, 3000, &callbacks));
        // Takes the 8-byte request off the master so that only the test's reply travels the line.
        ASSERT_EQ(pty.Receive(8).size(), 8u);
        if (byteByByte) {
            for (std::size_t i = 0; i < reply.size(); ++i) {
                // No outcome may appear before the last CRC byte arrives, however the bytes are
                // split.
                EXPECT_TRUE(outcomes.empty());
                Piece({reply[i]});
            }
        } else {
            // The unit byte arrives alone, then the rest in one piece.
            Piece({reply[0]});
            EXPECT_TRUE(outcomes.empty());
            Piece(Bytes(reply.begin() + 1, reply.end()));
        }
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].Kind, "good");
        EXPECT_EQ(outcomes[0].Data, Bytes(reply.begin() + 1, reply.end()));
    }
}

TEST_F(RtuPtyTest, WrongRepliesGiveTheRepeatThenTheTimeout)
{
    client.Open();
    Bytes badCrc = WithCrc({1, 3, 8, 0, 1, 0, 2, 0, 3, 0, 4});
    // Byte 12 is the second CRC byte; flipping one bit makes the CRC check fail.
    badCrc[12] ^= 0x40;
    // A non-frame, a frame with a bad CRC, and a valid frame from unit 2 instead of unit 1.
    const std::vector<std::pair<const char*, Bytes>> replies = {
        {"garbage", Bytes{0x00, 0xFF, 0x13, 0x37}},
        {"bad CRC", badCrc},
        {"other unit", WithCrc({2, 3, 8, 0, 1, 0, 2, 0, 3, 0, 4})},
    };
    for (const auto& [name, wrong] : replies) {
        SCOPED_TRACE(name);
        outcomes.clear();
        ASSERT_TRUE(client.ReadHoldingRegisters(1, 0, 4, 250, &callbacks));
        // The request counter is read before the 250 ms time-out, so a rise of one marks the
        // single repeat.
        const std::uint32_t sent = client.GetRequests();
        const Bytes first = pty.Receive(8);
        Piece(wrong);
        ASSERT_TRUE(loop.runUntil([&] { return client.GetRequests() == sent + 1; }, 5000));   // after 250 ms
        const Bytes repeat = pty.Receive(8);
        // The repeat must be byte-for-byte the first request.
        EXPECT_EQ(repeat, first);
        Piece(wrong);
        // The second wrong reply is also ignored, and the second time-out ends the request with no
        // third send.
        ASSERT_TRUE(WaitOutcomes(1));
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].Kind, "timeout");
    }
}

TEST_F(RtuPtyTest, FunctionSixReplyToAFunctionSixteenWriteGivesTheRepeatThenTheTimeout)
{
    client.Open();
    const std::uint16_t values[] = {7, 8};
    ASSERT_TRUE(client.WriteMultipleRegisters(1, 20, 2, values, 250, &callbacks));
    // Unit 1, function 16, address 20, count 2, 4 data bytes (7 and 8), then the CRC: 13 bytes.
    const Bytes request = WithCrc({1, 16, 0, 20, 0, 2, 4, 0, 7, 0, 8});
    ASSERT_EQ(pty.Receive(request.size()), request);
    // A function 6 echo is 8 bytes, the same length as a function 16 reply, so its length alone
    // does not give it away.
    const Bytes lateSix = WithCrc({1, 6, 0, 20, 0, 7});   // as long as the reply expected
    Piece(lateSix);
    ASSERT_TRUE(loop.runUntil([&] { return client.GetRequests() == 2; }, 5000));   // after 250 ms
    ASSERT_EQ(pty.Receive(request.size()), request);
    EXPECT_TRUE(outcomes.empty());
    Piece(lateSix);
    ASSERT_TRUE(WaitOutcomes(1));
    EXPECT_EQ(outcomes[0].Kind, "timeout");
    // Exactly the original request and one repeat went out.
    EXPECT_EQ(client.GetRequests(), 2u);
}

TEST_F(RtuPtyTest, CloseWhileARequestIsOnTheWireCallsNothingLater)
{
    RtuServer server(pty.Master, 1);
    client.Open();
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 0, 28, 200, &callbacks));
    client.Close();
    // Runs 600 ms, well past the 200 ms time-out, to show that the closed client fires no
    // callback.
    loop.runUntil([] { return false; }, 600);
    EXPECT_TRUE(outcomes.empty());
    // Open again: the late reply, if any reached the line, is flushed with the next request.
    client.Open();
    ASSERT_TRUE(client.ReadHoldingRegisters(1, 0, 2, 3000, &callbacks));
    ASSERT_TRUE(WaitOutcomes(1));
    EXPECT_EQ(outcomes[0].Kind, "good");
    // Two registers: function, byte count, 4 data bytes and the CRC.
    EXPECT_EQ(outcomes[0].Data.size(), 1u + 1 + 4 + 2);
}

TEST_F(RtuPtyTest, CorvaneStyleTrafficManyRequestsInARow)
{
    RtuServer server(pty.Master, 1);
    client.Open();
    int good = 0;
    // Replaces the good-reply callback, so outcomes stays empty and only the count grows.
    callbacks.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { ++good; };
    // All 20 requests are queued at once; the client sends them one after another.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(client.ReadHoldingRegisters(1, static_cast<std::uint16_t>(i), 28, 3000, &callbacks));
    ASSERT_TRUE(loop.runUntil([&] { return good == 20; }, 10000));
    // Each request needed only one send, with no repeats.
    EXPECT_EQ(client.GetRequests(), 20u);
}

// ---- the port on termios -------------------------------------------------------------------

TEST_F(PtyTest, OpensRawWithTheLineSettingsAndMovesBytesBothWays)
{
    TCommPort port(loop);
    port.SetComNumber(7);
    port.SetOpen(true);
    ASSERT_TRUE(port.Open());
    termios t {};
    ASSERT_EQ(tcgetattr(pty.Slave, &t), 0);
    // Opening applies 19200 baud and 8 data bits by default.
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // Canonical mode and echo are cleared, so bytes pass raw.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    // 14400 has no termios code: the device keeps 19200.
    port.SetBaudRate(cbr14400);
    ASSERT_EQ(tcgetattr(pty.Slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B19200);
    port.SetBaudRate(cbr9600);
    ASSERT_EQ(tcgetattr(pty.Slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B9600);

    port.PutString("hello");
    EXPECT_EQ(pty.Receive(5), (Bytes{'h', 'e', 'l', 'l', 'o'}));

    Bytes got;
    port.OnDataReceived = [&](TCommPort*, std::uint32_t count) {
        Bytes b(count);
        b.resize(port.GetBlock(b.data(), count));
        got.insert(got.end(), b.begin(), b.end());
    };
    // The byte pattern i*7 mod 256 repeats only every 256 bytes, so a lost or reordered byte shows
    // up in the comparison.
    Bytes big(5000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7);
    pty.Send(big);   // more than the input ring holds
    ASSERT_TRUE(loop.runUntil([&] { return got.size() == big.size(); }, 5000));
    EXPECT_EQ(got, big);
    EXPECT_FALSE(port.GetModemState(1));   // a pseudo-terminal has no modem lines
}

TEST_F(PtyTest, ReceivedBytesReachTheGuiThreadWithinMilliseconds)
{
    TCommPort port(loop);
    port.SetComNumber(7);
    int pieces = 0;
    port.OnDataReceived = [&](TCommPort*, std::uint32_t count) {
        std::vector<std::uint8_t> b(count);
        port.GetBlock(b.data(), count);
        ++pieces;
    };
    port.SetOpen(true);
    std::vector<std::chrono::steady_clock::duration> delays;
    // Thirty single bytes, each timed from send to callback on the loop thread.
    for (int i = 0; i < 30; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        pty.Send({static_cast<std::uint8_t>(i)});
        ASSERT_TRUE(loop.runUntil([&] { return pieces == i + 1; }, 5000));
        delays.push_back(std::chrono::steady_clock::now() - sent);
    }
    std::sort(delays.begin(), delays.end());
    // Checks the median of the 30 sorted delays (index 15), so one slow scheduling does not fail
    // the test.
    EXPECT_LT(delays[delays.size() / 2], std::chrono::milliseconds(10));   // no 50 ms pause on the way
}

TEST_F(PtyTest, RefusesWhatIsNoTerminalAndAPortInUse)
{
    TCommPort port(loop);
    int opens = 0;
    port.OnOpen = [&](TCommPort*, int) { ++opens; };
    // /dev/null exists but is not a terminal, so the open fails with ENOTTY.
    setenv("COM8", "/dev/null", 1);
    port.SetComNumber(8);
    port.SetOpen(true);
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(port.LastOpenDevice(), "/dev/null");
    EXPECT_EQ(port.LastOpenError(), ENOTTY);
    // A path that does not exist fails with ENOENT.
    setenv("COM8", "/nonexistent/tty", 1);
    port.SetOpen(true);
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(port.LastOpenDevice(), "/nonexistent/tty");
    EXPECT_EQ(port.LastOpenError(), ENOENT);
    unsetenv("COM8");

    port.SetComNumber(7);
    port.SetOpen(true);
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.LastOpenError(), 0);
    TCommPort second(loop);
    second.SetComNumber(7);
    second.SetOpen(true);
    EXPECT_FALSE(second.Open());   // not shared
    EXPECT_EQ(second.LastOpenDevice(), pty.SlavePath);
    // The device is held open by the first port, so the second open fails with EBUSY.
    EXPECT_EQ(second.LastOpenError(), EBUSY);
    // OnOpen fires only for the one successful open.
    EXPECT_EQ(opens, 1);
}

TEST_F(PtyTest, HangUpNeitherSpinsNorKeepsCloseFromEnding)
{
    TCommPort port(loop);
    port.SetComNumber(7);
    int errors = 0, error = 0;
    port.OnErrorSignal = [&](TCommPort*, int e) {
        ++errors;
        error = e;
    };
    port.OnDataReceived = [&](TCommPort*, std::uint32_t count) {
        std::vector<std::uint8_t> b(count);
        port.GetBlock(b.data(), count);
    };
    port.SetOpen(true);
    ASSERT_TRUE(port.Open());
    pty.Send({1, 2, 3});
    // The far end goes away (the adapter is pulled): the slave hangs up once the
    // master and the test's own slave descriptor are gone.
    pty.CloseMaster();
    ::close(pty.Slave);
    pty.Slave = -1;
    ASSERT_TRUE(loop.runUntil([&] { return errors >= 1; }, 5000));
    // The hang-up is reported once through OnErrorSignal with EIO.
    EXPECT_EQ(error, EIO);
    port.PutString("nobody listens");
    // Over 300 ms of idle running, the process may use at most 150 ms of CPU.
    const double cpu = ProcessCpuMs();
    loop.runUntil([] { return false; }, 300);
    EXPECT_LT(ProcessCpuMs() - cpu, 150.0) << "a thread spins on the dead device";
    port.ClosePort();
    // Closing must end every port thread even though the device is dead.
    EXPECT_EQ(TCommTestAccess::ThreadCount(port), 0);
}

TEST_F(PtyTest, OpenAndCloseAThousandTimesLeavesNoThreadAndNoDescriptor)
{
    TCommPort port(loop);
    port.SetComNumber(7);
    int data = 0;
    port.OnDataReceived = [&](TCommPort*, std::uint32_t count) {
        std::vector<std::uint8_t> b(count);
        port.GetBlock(b.data(), count);
        ++data;
    };
    // Descriptor and thread baselines are taken before any open, so leaks over 1000 rounds show up
    // as a difference.
    const int fds = OpenFdCount();
    const int threads = BaselineThreadCount();
    for (int i = 0; i < 1000; ++i) {
        port.SetOpen(true);
        ASSERT_TRUE(port.Open()) << i;
        port.PutString("ping");
        pty.Send({1, 2, 3});
        // Every 50th round runs the loop for up to 100 ms, so received data reaches the callback
        // at least now and then.
        if (i % 50 == 0)
            loop.runUntil([&] { return data > 0; }, 100);
        port.SetOpen(false);
        ASSERT_EQ(TCommTestAccess::ThreadCount(port), 0);
        ::tcflush(pty.Master, TCIOFLUSH);
    }
    EXPECT_EQ(OpenFdCount(), fds);
    // Threads may finish shortly after close, so the count is polled instead of read once.
    EXPECT_TRUE(WaitFor([&] { return ThreadCountNow() == threads; }));
    EXPECT_GT(data, 0);
}
