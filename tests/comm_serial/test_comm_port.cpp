// TCommPort on the fake device: properties, ring buffers, the worker threads'
// wake-up chain, line events, flow control, failures and closing from handlers.

#include "comm/serial/CommPort.h"
#include "comm/testing/CommTestAccess.h"
#include "comm/testing/FakeSerialDevice.h"
#include "PortTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace serialtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Each test gets one port on a virtual-time loop, and its device is a fake device on one shared
// fake line. The test plays the far end through the line (arrivals, modem bits, events, capacity)
// and checks what the port does.
class CommPortTest : public ::testing::Test {
protected:
    CommPortTest()
    {
        // The factory copies the shared pointer, so every open, reopens included, builds a new
        // fake device on the same line. What the line holds (bytes written, modem bits, call
        // counts) therefore survives a close.
        TCommTestAccess::SetDeviceFactory(port, [l = line] { return std::make_unique<TFakeSerialDevice>(l); });
    }
    // Runs the fixture's loop, so the handlers that the port's threads post run here on the test
    // thread; WaitFor, by contrast, leaves them queued.
    bool Pump(const std::function<bool()>& done, int limitMs = 5000) { return serialtest::Pump(loop, done, limitMs); }
    // Asks for n bytes and keeps only what GetBlock returned. For example, asking for 20 with 7 in
    // the ring gives a 7-byte vector, and a closed or empty port gives an empty one.
    Bytes Take(std::uint32_t n)
    {
        Bytes b(n);
        b.resize(port.GetBlock(b.data(), n));
        return b;
    }

    platform::VirtualEventLoop loop;
    std::shared_ptr<TFakeSerialLine> line = std::make_shared<TFakeSerialLine>();
    TCommPort port{loop};
};

// A port whose GUI thread counts the hand-offs it gets; what arrives is taken.
struct CountedPort {
    // Same device set-up as the fixture, but its loop counts posts, so a test can compare
    // hand-offs with handled events.
    explicit CountedPort(const std::shared_ptr<TFakeSerialLine>& line)
    {
        TCommTestAccess::SetDeviceFactory(Port, [line] { return std::make_unique<TFakeSerialDevice>(line); });
        // The handler takes every byte it is told of, so the ring never fills; Data counts the
        // data hand-offs that reached it.
        Port.OnDataReceived = [this](TCommPort*, std::uint32_t count) {
            ++Data;
            Bytes b(count);
            Port.GetBlock(b.data(), count);
        };
    }
    // Declared before Port, so it is built first and destroyed last; the port keeps working
    // against it until the port's destructor has run.
    CountingLoop Gui;
    TCommPort Port{Gui};
    int Data = 0;
};

// n bytes counting up from start and wrapping at 256: Sequence(3, 254) is {254, 255, 0}. This lets
// a test check order and gaps byte by byte.
Bytes Sequence(std::size_t n, std::uint8_t start = 0)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(start + i);
    return b;
}

} // namespace

// ---- properties ------------------------------------------------------------------------------

TEST_F(CommPortTest, DefaultsAreThoseOfTheComponent)
{
    EXPECT_EQ(port.ComNumber(), 2);
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.DTR());
    EXPECT_FALSE(port.RTS());
    EXPECT_EQ(port.InSize(), 2048u);
    EXPECT_EQ(port.OutSize(), 4096u);
    EXPECT_EQ(port.BaudRate(), cbr19200);
    EXPECT_EQ(port.Baud(), 19200);
    EXPECT_EQ(port.Control(), ccNone);
    EXPECT_EQ(port.Parity(), paEven);
    EXPECT_EQ(port.StopBits(), sb1_0);
    EXPECT_EQ(port.DataBits(), 8);
    // All nine event bits except the event-character one are monitored by default.
    EXPECT_EQ(port.MonitorEvents(), 0x1FFu & ~EventSet(evRxEventChar));
    EXPECT_EQ(port.XonLim(), 0);
    EXPECT_EQ(port.XoffLim(), 1024);
    EXPECT_EQ(port.XonChar(), 17);
    EXPECT_EQ(port.XoffChar(), 19);
    EXPECT_EQ(port.EventChar(), 0);
    EXPECT_EQ(port.OutQueCount(), 0);
    // A closed port places nothing and reads as 0.
    EXPECT_EQ(port.PutBlock("x", 1), 0u);   // closed
    EXPECT_EQ(port.GetChar(), 0);
}

TEST_F(CommPortTest, SettersClampAndMapAsDocumented)
{
    // 4 and 9 are refused: the value stays 8, while 7 is taken.
    port.SetDataBits(4);
    EXPECT_EQ(port.DataBits(), 8);
    port.SetDataBits(9);
    EXPECT_EQ(port.DataBits(), 8);
    port.SetDataBits(7);
    EXPECT_EQ(port.DataBits(), 7);
    // The limit is brought down to the input size: 5000 becomes 2048 here, and after
    // SetIBuffSize(100) it follows to 100.
    port.SetXoffLim(5000);
    EXPECT_EQ(port.XoffLim(), 2048);
    // A rate with no BaudRate value of its own leaves the rate unchanged; 256000 has one.
    port.SetBaud(12345);
    EXPECT_EQ(port.BaudRate(), cbr19200);
    port.SetBaudRate(cbr57600);
    EXPECT_EQ(port.Baud(), 57600);
    port.SetBaud(256000);
    EXPECT_EQ(port.BaudRate(), cbr256000);
}

TEST_F(CommPortTest, BitsWarningNamesTheInvalidCombination)
{
    std::vector<std::pair<std::string, std::string>> shown;
    // The hook takes the warning's text and caption instead of showing a box.
    SetCommPortMessageBox([&](const std::string& text, const std::string& caption) { shown.emplace_back(text, caption); });
    port.SetStopBits(sb1_5);   // with 8 data bits
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Invalid combination (6,7 or 8 data bits with 1.5 stop bits)");
    EXPECT_EQ(shown[0].second, "COM port warning");
    // The warning does not stop the setting: the invalid value is stored.
    EXPECT_EQ(port.StopBits(), sb1_5);
    port.SetDataBits(5);       // 5 with 1.5 is fine
    EXPECT_EQ(shown.size(), 1u);
    port.SetStopBits(sb2_0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].first, "Invalid combination (5 data bits with 2 stop bits)");
    EXPECT_EQ(port.StopBits(), sb2_0);
    // Unhooked so that no later test records into this test's destroyed vector.
    SetCommPortMessageBox(nullptr);
}

TEST(CommPortName, EnvironmentVariableNamesTheDeviceElseTtyS)
{
    // A COMn variable names the device outright; without it the name is /dev/ttyS(n-1), so COM3
    // gives ttyS2 and COM12 gives ttyS11, and number 0 gives no name.
    setenv("COM3", "/dev/ttyUSB7", 1);
    EXPECT_EQ(TCommPort::DeviceName(3), "/dev/ttyUSB7");
    unsetenv("COM3");
    EXPECT_EQ(TCommPort::DeviceName(3), "/dev/ttyS2");
    // Removed first so that a COM12 in the test environment cannot change the answer.
    unsetenv("COM12");
    EXPECT_EQ(TCommPort::DeviceName(12), "/dev/ttyS11");
    EXPECT_EQ(TCommPort::DeviceName(0), "");
}

TEST_F(CommPortTest, OpenAppliesTheLineSettingsAndClearsDtrAndRts)
{
    // Both lines start raised, so the test sees the open drop them.
    line->Dtr = line->Rts = true;
    int opened = 0, error = -1;
    port.OnOpen = [&](TCommPort* sender, int e) {
        EXPECT_EQ(sender, &port);
        ++opened;
        error = e;
    };
    port.SetComNumber(4);
    port.SetOpen(true);
    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(port.IsEnabled());
    // One open starts all five of the port's threads.
    EXPECT_EQ(TCommTestAccess::ThreadCount(port), 5);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(line->Path, TCommPort::DeviceName(4));
    EXPECT_FALSE(line->Dtr);
    EXPECT_FALSE(line->Rts);
    // A default-constructed block equals what the open wrote to the device.
    TDeviceControlBlock expected;   // 19200 8E1, binary only
    EXPECT_EQ(line->State, expected);
    EXPECT_EQ(port.InBuffFree(), 2048u);
    EXPECT_EQ(port.OutBuffFree(), 4096u);

    // Settings changed while open go to the device at once.
    port.SetComControl(ccSoft);
    // Each flow-control mode writes its own flag set to the device straight away.
    EXPECT_EQ(line->State.Flags, 0x1311u);
    port.SetComControl(ccHard);
    EXPECT_EQ(line->State.Flags, 0x202Du);
    port.SetParity(paMark);
    port.SetBaudRate(cbr9600);
    port.SetXonChar(1);
    port.SetXoffChar(2);
    port.SetEventChar('\n');
    port.SetXonLim(10);
    port.SetXoffLim(900);
    EXPECT_EQ(line->State.Parity, 3);
    EXPECT_EQ(line->State.BaudRate, 9600u);
    EXPECT_EQ(line->State.XonChar, 1);
    EXPECT_EQ(line->State.XoffChar, 2);
    EXPECT_EQ(line->State.EventChar, '\n');
    EXPECT_EQ(line->State.XonLim, 10);
    EXPECT_EQ(line->State.XoffLim, 900);

    // PowerOn and PowerOff move DTR and RTS together, on the line and in the port's own view.
    port.PowerOn();
    EXPECT_TRUE(line->Dtr && line->Rts && port.DTR() && port.RTS());
    port.PowerOff();
    EXPECT_FALSE(line->Dtr || line->Rts || port.DTR() || port.RTS());
    EXPECT_TRUE(port.SetBreak(true));
    EXPECT_TRUE(line->Break);
    port.SendBreak(0);
    EXPECT_FALSE(line->Break);
}

TEST_F(CommPortTest, RefusedSettingIsIgnoredAndReportedAsTheOpenError)
{
    // The default rate is refused, so the open itself meets the refusal: the port still opens and
    // OnOpen reports EINVAL.
    line->RefusedBaud = 19200;
    int error = 0;
    port.OnOpen = [&](TCommPort*, int e) { error = e; };
    port.SetOpen(true);
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(error, EINVAL);
    line->RefusedBaud = 14400;
    // 9600 is accepted first, so the device holds 9600 when 14400 is refused.
    port.SetBaudRate(cbr9600);
    port.SetBaudRate(cbr14400);
    EXPECT_EQ(port.Baud(), 14400);            // stored
    EXPECT_EQ(line->State.BaudRate, 9600u);   // the device kept its rate
}

TEST_F(CommPortTest, PortThatCannotOpenRaisesNothing)
{
    line->FailOpen = true;
    int events = 0;
    port.OnOpen = [&](TCommPort*, int) { ++events; };
    port.OnClose = [&](TCommPort*) { ++events; };
    port.SetOpen(true);
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsEnabled());
    EXPECT_EQ(TCommTestAccess::ThreadCount(port), 0);
    EXPECT_EQ(events, 0);
    // No ring exists, so no input room is reported.
    EXPECT_EQ(port.InBuffFree(), 0u);
}

TEST_F(CommPortTest, BufferSizeChangeReopensComNumberChangeCloses)
{
    std::vector<std::string> seen;
    port.OnOpen = [&](TCommPort*, int) { seen.push_back("open"); };
    port.OnClose = [&](TCommPort*) { seen.push_back("close"); };
    port.SetOpen(true);
    // Every buffer size change while open closes and reopens, and the COM number change only
    // closes. That gives open, then four close/open pairs (100, 50, the clamped size, 50 again),
    // then close: ten entries.
    port.SetIBuffSize(100);
    EXPECT_TRUE(port.Open());
    EXPECT_EQ(port.InBuffFree(), 100u);
    EXPECT_EQ(port.XoffLim(), 100);
    port.SetOBuffSize(50);
    EXPECT_EQ(port.OutBuffFree(), 50u);
    // The size is clamped rather than allocated.
    port.SetOBuffSize(0xFFFFFFFFu);   // more than any port needs
    EXPECT_EQ(port.OutSize(), TCommPort::MaxRingSize);
    port.SetOBuffSize(50);
    port.SetComNumber(3);
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(port.ComNumber(), 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"open", "close", "open", "close", "open", "close", "open", "close", "open", "close"}));
    EXPECT_EQ(TCommTestAccess::ThreadCount(port), 0);
}

TEST_F(CommPortTest, ModemStateFollowsTheLines)
{
    // Set before the open, so the port reads the lines while opening.
    line->Modem = MS_CTS_ON | MS_RLSD_ON;
    port.SetOpen(true);
    EXPECT_TRUE(port.CTS());
    EXPECT_TRUE(port.DCD());
    EXPECT_FALSE(port.DSR());
    // Indices 1 and 4 read true with only CTS and DCD on; the rest read false.
    EXPECT_TRUE(port.GetModemState(1));
    EXPECT_FALSE(port.GetModemState(2));
    EXPECT_FALSE(port.GetModemState(3));
    EXPECT_TRUE(port.GetModemState(4));
    EXPECT_FALSE(port.GetModemState(5));
    int cts = 0, dsr = 0, ring = 0;
    port.OnCTSSignal = [&](TCommPort*) { ++cts; };
    port.OnDSRSignal = [&](TCommPort*) { ++dsr; };
    port.OnRingSignal = [&](TCommPort*) { ++ring; };
    // From CTS+DCD to DSR+Ring: CTS going off raises its event just as DSR and Ring going on do.
    // DCD has no handler here.
    line->SetModem(MS_DSR_ON | MS_RING_ON);
    ASSERT_TRUE(Pump([&] { return dsr == 1 && cts == 1 && ring == 1; }));
    EXPECT_FALSE(port.CTS());
    EXPECT_TRUE(port.DSR());
    EXPECT_TRUE(port.Ring());
    EXPECT_FALSE(port.DCD());
    port.ClosePort();
    // Closing clears the port's view of the lines.
    EXPECT_FALSE(port.DSR() || port.Ring());
}

// ---- rings ---------------------------------------------------------------------------------

TEST_F(CommPortTest, OutputRingWrapsAndPlacesWhatFits)
{
    // An odd size moves the wrap point from pass to pass. With capacity 0 the writer can hand
    // nothing to the driver until the test lets it.
    port.SetOBuffSize(29);
    line->SetTxCapacity(0);   // the driver takes nothing until told
    port.SetOpen(true);
    std::mt19937 rng(7);
    Bytes accepted;
    std::size_t capacity = 0;
    std::uint8_t next = 0;
    for (int step = 0; step < 400; ++step) {
        // The model: accepted is every byte placed, capacity is how many the driver has taken, and
        // the ring holds the difference.
        const std::uint32_t used = static_cast<std::uint32_t>(accepted.size() - capacity);
        ASSERT_EQ(port.OutBuffUsed(), used);
        ASSERT_EQ(port.OutBuffFree(), 29 - used);
        if (rng() % 2) {
            const std::uint32_t n = rng() % 40;
            Bytes data = Sequence(n, next);
            // Places what fits: with 20 used, 15 offered gives 9 placed.
            const std::uint32_t placed = port.PutBlock(data.data(), n);
            ASSERT_EQ(placed, std::min<std::uint32_t>(n, 29 - used));   // partial when nearly full
            accepted.insert(accepted.end(), data.begin(), data.begin() + placed);
            next = static_cast<std::uint8_t>(next + placed);
        } else {
            // Lets the driver take between 0 and all of what is queued. The test waits both for
            // the line to show the bytes and for the ring to drop them.
            capacity += rng() % (used + 1);
            line->SetTxCapacity(capacity);
            ASSERT_TRUE(line->WaitWritten(capacity, std::chrono::seconds(5)));
            ASSERT_TRUE(WaitFor([&] { return port.OutBuffUsed() == accepted.size() - capacity; }));
        }
    }
    line->SetTxCapacity(SIZE_MAX);
    ASSERT_TRUE(line->WaitWritten(accepted.size(), std::chrono::seconds(5)));
    // Everything placed comes out once and in order, across every wrap.
    EXPECT_EQ(line->Written(), accepted);
}

TEST_F(CommPortTest, InputRingWrapsAndLeavesTheRestInTheDriver)
{
    port.SetIBuffSize(37);
    port.SetOpen(true);
    std::mt19937 rng(11);
    // The model covers both the ring and the driver, since the ring holds at most 37 bytes.
    std::deque<std::uint8_t> model;   // everything sent and not yet taken, in order
    std::uint8_t next = 0;
    for (int step = 0; step < 400; ++step) {
        if (rng() % 2) {
            const std::size_t n = rng() % 30;
            Bytes data = Sequence(n, next);
            next = static_cast<std::uint8_t>(next + n);
            model.insert(model.end(), data.begin(), data.end());
            line->Arrive(data);
        } else {
            // Let the reader take what fits, then take some.
            ASSERT_TRUE(WaitFor([&] { return port.InBuffUsed() == std::min<std::size_t>(model.size(), 37); }));
            // What the ring could not take stays in the driver.
            EXPECT_EQ(line->Waiting(), model.size() - port.InBuffUsed());
            const std::uint32_t want = rng() % 45;
            Bytes got = Take(want);
            // Limited by both the request and the ring: with 50 queued, asking for 44 gives 37.
            ASSERT_EQ(got.size(), std::min<std::size_t>(want, std::min<std::size_t>(model.size(), 37)));
            for (std::uint8_t b : got) {
                ASSERT_EQ(b, model.front());
                model.pop_front();
            }
        }
    }
    Bytes rest;
    // Drained piece by piece, because the reader refills the ring only as GetBlock makes room.
    ASSERT_TRUE(WaitFor([&] {
        Bytes piece = Take(64);
        rest.insert(rest.end(), piece.begin(), piece.end());
        return rest.size() == model.size();
    }));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), model.begin()));
}

TEST_F(CommPortTest, FlushesNeverLetAThreadCorruptTheCounts)
{
    port.SetIBuffSize(64);
    port.SetOBuffSize(64);
    port.SetOpen(true);
    std::atomic<bool> stop{false};
    // Feeds 7-byte runs of a continuous count until stopped, racing every flush below.
    std::thread feeder([&] {
        std::uint8_t next = 0;
        while (!stop) {
            Bytes data = Sequence(7, next);
            next = static_cast<std::uint8_t>(next + 7);
            line->Arrive(data);
            std::this_thread::yield();
        }
    });
    // Every piece taken after a flush continues the stream without a gap.
    int checked = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    // A flush may drop any amount, so the first byte after one can be anything; after it, each
    // byte must follow the one before.
    int expectNext = -1;   // the byte that must come next, -1 right after a flush
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        // Both rings are flushed on every fifth pass.
        if (i % 5 == 0) {
            port.FlushInBuffer();
            port.FlushOutBuffer();
            expectNext = -1;
        }
        ASSERT_LE(port.InBuffUsed(), 64u);
        Bytes got = Take(20);
        for (std::uint8_t b : got) {
            if (expectNext >= 0) {
                ASSERT_EQ(b, expectNext) << "at " << i;
            }
            // The cast wraps 255 to 0, as Sequence does.
            expectNext = static_cast<std::uint8_t>(b + 1);
        }
        checked += static_cast<int>(got.size());
        Bytes out = Sequence(10, static_cast<std::uint8_t>(i));
        port.PutBlock(out.data(), 10);
        ASSERT_LE(port.OutBuffUsed(), 64u);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    stop = true;
    feeder.join();
    EXPECT_GT(checked, 0);
    // The output still ends with what was placed last, and drains completely.
    port.FlushOutBuffer();
    // The output is flushed, then four marked bytes must end the written stream and the ring must
    // drain to empty.
    const std::size_t before = line->Written().size();
    port.PutString("END!");
    ASSERT_TRUE(line->WaitWritten(before + 4, std::chrono::seconds(5)));
    Bytes written = line->Written();
    EXPECT_EQ(std::string(written.end() - 4, written.end()), "END!");
    EXPECT_TRUE(WaitFor([&] { return port.OutBuffUsed() == 0; }));
}

// ---- threads -------------------------------------------------------------------------------

TEST_F(CommPortTest, ThreeQuickArrivalsGiveOneDataEventWithTheTotal)
{
    std::vector<std::uint32_t> counts;
    Bytes received;
    port.OnDataReceived = [&](TCommPort* sender, std::uint32_t count) {
        EXPECT_EQ(sender, &port);
        counts.push_back(count);
        Bytes b = Take(count);
        received.insert(received.end(), b.begin(), b.end());
    };
    // From here until the Pump, only WaitFor runs, and it does not run the loop, so the port must
    // gather the three arrivals into one hand-off.
    port.SetOpen(true);
    // The GUI thread is busy: nothing runs the loop meanwhile.
    line->Arrive({1, 2});
    ASSERT_TRUE(WaitFor([&] { return port.InBuffUsed() == 2; }));
    line->Arrive({3, 4, 5});
    ASSERT_TRUE(WaitFor([&] { return port.InBuffUsed() == 5; }));
    line->Arrive({6});
    ASSERT_TRUE(WaitFor([&] { return port.InBuffUsed() == 6; }));
    ASSERT_TRUE(Pump([&] { return !counts.empty(); }));
    // A further 100 ms shows that no second event follows.
    Pump([] { return false; }, 100);
    EXPECT_EQ(counts, std::vector<std::uint32_t>{6});
    EXPECT_EQ(received, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(CommPortTest, ReceivedBytesReachTheGuiThreadWithinMilliseconds)
{
    std::chrono::steady_clock::time_point arrived;
    std::vector<std::chrono::steady_clock::duration> delays;
    int pieces = 0;
    port.OnDataReceived = [&](TCommPort*, std::uint32_t count) {
        delays.push_back(std::chrono::steady_clock::now() - arrived);
        Take(count);
        ++pieces;
    };
    port.SetOpen(true);
    for (int i = 0; i < 20; ++i) {
        // The delay is measured from the byte reaching the line to the handler running.
        arrived = std::chrono::steady_clock::now();
        line->Arrive({static_cast<std::uint8_t>(i)});
        ASSERT_TRUE(Pump([&] { return pieces == i + 1; }));
    }
    // A 50 ms pause anywhere on the way would show in the median; one late sample on
    // a loaded machine does not.
    std::sort(delays.begin(), delays.end());
    // With 20 sorted samples this is the eleventh.
    EXPECT_LT(delays[delays.size() / 2], std::chrono::milliseconds(10));
}

TEST_F(CommPortTest, FullInputRingHoldsDataInTheDriverUntilGetBlockMakesRoom)
{
    port.SetIBuffSize(16);
    port.SetOpen(true);
    // 40 bytes against a 16-byte ring: 16 enter it and 24 wait in the driver. Taking 10 lets the
    // reader refill to 16, leaving 14; the 30 still to come are bytes 10 to 39.
    line->Arrive(Sequence(40));
    ASSERT_TRUE(WaitFor([&] { return port.InBuffUsed() == 16; }));
    EXPECT_EQ(line->Waiting(), 24u);
    EXPECT_EQ(Take(10), Sequence(10));
    ASSERT_TRUE(WaitFor([&] { return port.InBuffUsed() == 16; }));
    EXPECT_EQ(line->Waiting(), 14u);
    Bytes rest;
    ASSERT_TRUE(WaitFor([&] {
        Bytes b = Take(16);
        rest.insert(rest.end(), b.begin(), b.end());
        return rest.size() == 30;
    }));
    EXPECT_EQ(rest, Sequence(30, 10));
}

TEST_F(CommPortTest, DataLeftInTheDriverIsTakenWhileGetBlockRacesTheReader)
{
    // The reader fills the last room of the ring while GetBlock is taking bytes out:
    // the room GetBlock makes must still wake the reader, or the rest stays in the
    // driver until something new arrives.
    port.SetIBuffSize(3);
    // With a 3-byte ring taken 2 at a time, the reader and GetBlock contend on nearly every byte.
    port.SetOpen(true);
    for (int round = 0; round < 10; ++round) {
        const Bytes sent = Sequence(2000, static_cast<std::uint8_t>(round));
        line->Arrive(sent);
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.size() < sent.size() && std::chrono::steady_clock::now() < end) {
            Bytes piece = Take(2);
            got.insert(got.end(), piece.begin(), piece.end());
        }
        // On failure this reports how many bytes were left in the driver.
        ASSERT_EQ(got.size(), sent.size()) << "round " << round << ": " << line->Waiting() << " bytes stuck";
        ASSERT_EQ(got, sent);
    }
}

TEST_F(CommPortTest, HardFlowControlHoldsOutputWhileCtsIsOff)
{
    // With hard flow control and CTS off, nothing may be written, not even with a write call, and
    // the 4 bytes stay in the ring.
    port.SetComControl(ccHard);
    port.SetOpen(true);
    ASSERT_FALSE(port.CTS());
    port.PutString("held");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(line->Written().size(), 0u);
    {
        std::lock_guard lock(line->Mutex);
        EXPECT_EQ(line->WriteCalls, 0);
    }
    EXPECT_EQ(port.OutBuffUsed(), 4u);
    line->SetModem(MS_CTS_ON);
    ASSERT_TRUE(line->WaitWritten(4, std::chrono::seconds(5)));
    EXPECT_EQ(line->Written(), (Bytes{'h', 'e', 'l', 'd'}));
    // Without flow control the same goes out at once.
    line->SetModem(0);
    port.SetComControl(ccNone);
    port.PutString("free");
    EXPECT_TRUE(line->WaitWritten(8, std::chrono::seconds(5)));
}

TEST_F(CommPortTest, StatusEventsComeInTheirOrder)
{
    std::vector<std::string> seen;
    int error = 0;
    auto record = [&](const char* name) { return [&seen, name](TCommPort*) { seen.push_back(name); }; };
    port.OnCTSSignal = record("CTS");
    port.OnDCDSignal = record("DCD");
    port.OnDSRSignal = record("DSR");
    port.OnRingSignal = record("Ring");
    port.OnRxDSignal = record("RxD");
    port.OnRxEventSignal = record("RxEvent");
    port.OnTxDSignal = record("TxD");
    port.OnBreakSignal = record("Break");
    port.OnErrorSignal = [&](TCommPort*, int e) {
        seen.push_back("Error");
        error = e;
    };
    // Includes the event-character bit, which the default leaves out.
    port.SetMonitorEvents(0x1FF);
    port.SetOpen(true);
    // One raise of all nine bits; the error code given here must reach OnErrorSignal.
    line->RaiseEvents(0x1FF, EPROTO);
    ASSERT_TRUE(Pump([&] { return seen.size() == 9; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"CTS", "DCD", "DSR", "Ring", "RxD", "RxEvent", "TxD", "Break", "Error"}));
    EXPECT_EQ(error, EPROTO);
}

TEST_F(CommPortTest, UnmonitoredEventsAreNotRaised)
{
    int breaks = 0, rings = 0;
    port.OnBreakSignal = [&](TCommPort*) { ++breaks; };
    port.OnRingSignal = [&](TCommPort*) { ++rings; };
    // Only Ring and received characters are monitored. The break is raised before the ring, so
    // once the ring has arrived, a further 50 ms shows the break was dropped and not just late.
    port.SetMonitorEvents(EventSet(evRing) | EventSet(evRxChar));
    port.SetOpen(true);
    line->RaiseEvents(EV_BREAK, 0);
    line->RaiseEvents(EV_RING, 0);
    ASSERT_TRUE(Pump([&] { return rings == 1; }));
    Pump([] { return false; }, 50);
    EXPECT_EQ(breaks, 0);
}

TEST_F(CommPortTest, TransmitterEmptyFollowsTheLastByte)
{
    int txEmpty = 0;
    port.OnTxDSignal = [&](TCommPort*) { ++txEmpty; };
    port.SetOpen(true);
    port.PutString("abc");
    ASSERT_TRUE(Pump([&] { return txEmpty >= 1; }));
    EXPECT_EQ(line->Written(), (Bytes{'a', 'b', 'c'}));
    std::lock_guard lock(line->Mutex);
    // The port asked the device to wait for its output to drain before reporting TxD.
    EXPECT_GE(line->WaitSentCalls, 1);   // it waited for the line to empty
}

TEST_F(CommPortTest, DeviceThatGoesAwayNeitherSpinsNorBlocksClose)
{
    int errors = 0, error = 0;
    port.OnErrorSignal = [&](TCommPort*, int e) {
        ++errors;
        error = e;
    };
    port.SetOpen(true);
    // The hang-up is reported once, as EIO; writes and arrivals after it go nowhere.
    line->HangUp();
    ASSERT_TRUE(Pump([&] { return errors == 1; }));
    EXPECT_EQ(error, EIO);
    port.PutString("lost");
    line->Arrive({1, 2, 3});
    EXPECT_EQ(port.GetChar(), 0);
    const double cpu = ProcessCpuMs();
    Pump([] { return false; }, 300);
    // The CPU the process burns over 300 ms of pumping must stay below half of that.
    EXPECT_LT(ProcessCpuMs() - cpu, 150.0) << "a thread spins on the dead device";
    // Bytes put after the hang-up stay queued in the ring.
    EXPECT_EQ(port.OutBuffUsed(), 4u);   // kept for a later attempt
    port.ClosePort();
    EXPECT_EQ(TCommTestAccess::ThreadCount(port), 0);
    EXPECT_EQ(errors, 1);
}

// ---- closing ---------------------------------------------------------------------------------

TEST_F(CommPortTest, CloseFromInsideTheDataEvent)
{
    int closed = 0, calls = 0;
    port.OnClose = [&](TCommPort*) { ++closed; };
    // Closing inside the handler must end all threads without running the handler a second time.
    port.OnDataReceived = [&](TCommPort*, std::uint32_t) {
        ++calls;
        port.ClosePort();
        EXPECT_FALSE(port.Open());
    };
    port.SetOpen(true);
    line->Arrive({1, 2, 3});
    ASSERT_TRUE(Pump([&] { return closed == 1; }));
    EXPECT_EQ(TCommTestAccess::ThreadCount(port), 0);
    EXPECT_EQ(calls, 1);
    // The port opens again and works.
    port.OnDataReceived = [&](TCommPort*, std::uint32_t) { ++calls; };
    port.SetOpen(true);
    line->Arrive({4});
    ASSERT_TRUE(Pump([&] { return calls == 2; }));
}

TEST_F(CommPortTest, CloseFromInsideAStatusEventSkipsTheRest)
{
    int closed = 0, later = 0;
    port.OnClose = [&](TCommPort*) { ++closed; };
    // CTS comes before Ring in the event order, and closing in the CTS handler drops the Ring
    // event still to come.
    port.OnCTSSignal = [&](TCommPort*) { port.SetOpen(false); };
    port.OnRingSignal = [&](TCommPort*) { ++later; };
    port.SetOpen(true);
    line->RaiseEvents(EV_CTS | EV_RING, 0);
    ASSERT_TRUE(Pump([&] { return closed == 1; }));
    EXPECT_EQ(later, 0);
    EXPECT_EQ(TCommTestAccess::ThreadCount(port), 0);
}

TEST_F(CommPortTest, CloseWhileHandOffsWaitServesThem)
{
    // Both hand-off threads are waiting for the GUI thread when the port closes.
    CountedPort counted(line);
    int status = 0;
    counted.Port.OnBreakSignal = [&](TCommPort*) { ++status; };
    counted.Port.SetOpen(true);
    line->RaiseEvents(EV_BREAK, 0);
    ASSERT_TRUE(WaitFor([&] { return counted.Gui.Posts == 1; }));
    line->Arrive({9, 9});   // a received character nobody handles leaves the break waiting
    ASSERT_TRUE(WaitFor([&] { return counted.Gui.Posts == 2; }));
    // The close runs both waiting hand-offs itself: each handler has run once without the loop
    // being run.
    counted.Port.ClosePort();
    EXPECT_EQ(TCommTestAccess::ThreadCount(counted.Port), 0);
    EXPECT_EQ(counted.Data, 1);
    EXPECT_EQ(status, 1);
    // What the loop still holds for the closed port does nothing.
    counted.Gui.runPending();
    EXPECT_EQ(counted.Data, 1);
    EXPECT_EQ(status, 1);
}

TEST_F(CommPortTest, OnlyHandledEventsAreHandedToTheGuiThread)
{
    CountedPort counted(line);
    int rxd = 0;
    counted.Port.SetOpen(true);
    // Received characters, a break and a transmitted frame: only the data has a handler.
    for (std::uint8_t i = 0; i < 5; ++i) {
        line->Arrive({i});
        ASSERT_TRUE(serialtest::Pump(counted.Gui, [&] { return counted.Data == i + 1; }));
    }
    // The break, the ring and the write have no handler, so they add no post, and no one asks the
    // device to wait for the line to drain.
    line->RaiseEvents(EV_BREAK | EV_RING, 0);
    counted.Port.PutString("out");
    ASSERT_TRUE(line->WaitWritten(3, std::chrono::seconds(5)));
    serialtest::Pump(counted.Gui, [] { return false; }, 100);
    EXPECT_EQ(counted.Gui.Posts, counted.Data);
    {
        std::lock_guard lock(line->Mutex);
        EXPECT_EQ(line->WaitSentCalls, 0);   // nobody waits for the line to empty
    }

    // Handled, the same events are handed over.
    counted.Port.OnRxDSignal = [&](TCommPort*) { ++rxd; };
    line->Arrive({7});
    ASSERT_TRUE(serialtest::Pump(counted.Gui, [&] { return rxd == 1 && counted.Data == 6; }));
    EXPECT_EQ(counted.Gui.Posts, counted.Data + 1);
}

TEST_F(CommPortTest, ModemLinesThatRaiseNoEventAreReadWhileWaiting)
{
    // A termios device reports no line changes; the status thread reads the lines at
    // a short interval instead of blocking in a wait of its own, so there is no sixth
    // thread and no signal, and closing never waits for a line to change.
    line->SilentModemLines = true;
    int cts = 0, dcd = 0;
    port.OnCTSSignal = [&](TCommPort*) { ++cts; };
    port.OnDCDSignal = [&](TCommPort*) { ++dcd; };
    port.SetOpen(true);
    EXPECT_EQ(TCommTestAccess::ThreadCount(port), 5);
    line->SetModem(MS_CTS_ON | MS_RLSD_ON);
    ASSERT_TRUE(Pump([&] { return cts == 1 && dcd == 1; }));
    EXPECT_TRUE(port.CTS());
    EXPECT_TRUE(port.DCD());
    // Only CTS changes, so only the CTS count moves.
    line->SetModem(MS_RLSD_ON);
    ASSERT_TRUE(Pump([&] { return cts == 2; }));
    EXPECT_FALSE(port.CTS());
    EXPECT_EQ(dcd, 1);

    const auto before = std::chrono::steady_clock::now();
    port.ClosePort();
    // Closing does not wait for a line to change.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_EQ(TCommTestAccess::ThreadCount(port), 0);
}

TEST_F(CommPortTest, DeviceWithoutModemLinesIsNotPolled)
{
    line->NoModemLines = true;
    port.SetOpen(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard lock(line->Mutex);
    // With no modem lines the status thread waits once without a limit; 200 ms of interval polling
    // would show many more calls.
    EXPECT_LE(line->WaitEventCalls, 2);   // one wait without limit, not one per interval
}

TEST_F(CommPortTest, HandlerThatDestroysThePortIsSurvived)
{
    // The owner of a port may be destroyed (with the port) inside one of its events.
    for (const bool status : {false, true}) {
        SCOPED_TRACE(status ? "status event" : "data event");
        auto doomed = std::make_unique<TCommPort>(loop);
        TCommTestAccess::SetDeviceFactory(*doomed, [l = line] { return std::make_unique<TFakeSerialDevice>(l); });
        int later = 0;
        if (status) {
            // The error is raised with the break and comes after it in the event order, so its
            // handler would run on a destroyed port unless the rest of the events is skipped.
            doomed->OnBreakSignal = [&](TCommPort*) { doomed.reset(); };
            doomed->OnErrorSignal = [&](TCommPort*, int) { ++later; };
        } else {
            doomed->OnDataReceived = [&](TCommPort*, std::uint32_t) { doomed.reset(); };
        }
        doomed->SetOpen(true);
        if (status)
            line->RaiseEvents(EV_BREAK | EV_ERR, EIO);
        else
            line->Arrive({1, 2});
        ASSERT_TRUE(Pump([&] { return !doomed; }));
        Pump([] { return false; }, 50);
        EXPECT_EQ(later, 0);
    }
}

TEST_F(CommPortTest, DestroyingAnOpenPortLeavesNothingBehind)
{
    // Taken before this test's port starts its threads, so the final count can be compared with
    // it.
    const int threads = BaselineThreadCount();
    {
        TCommPort other(loop);
        auto l = std::make_shared<TFakeSerialLine>();
        TCommTestAccess::SetDeviceFactory(other, [l] { return std::make_unique<TFakeSerialDevice>(l); });
        int closes = 0;
        other.OnClose = [&](TCommPort*) { ++closes; };
        other.OnDataReceived = [](TCommPort*, std::uint32_t) {};
        other.SetOpen(true);
        l->Arrive({1});
        // Destroyed while open, with a byte in its ring and a data hand-off posted.
        ASSERT_TRUE(WaitFor([&] { return other.InBuffUsed() == 1; }));
    }
    loop.runPending();   // the posted hand-off finds the port gone
    // All of the port's threads are gone.
    EXPECT_TRUE(WaitFor([&] { return ThreadCountNow() == threads; }));
}

TEST_F(CommPortTest, OpenAndCloseAThousandTimesWithTraffic)
{
    const int threads = BaselineThreadCount();
    int data = 0;
    port.OnDataReceived = [&](TCommPort*, std::uint32_t count) {
        ++data;
        Take(count);
    };
    for (int i = 0; i < 1000; ++i) {
        port.SetOpen(true);
        ASSERT_TRUE(port.Open());
        port.PutString("request!");
        line->Arrive({1, 2, 3, 4, 5});
        // Every tenth cycle runs the loop for a moment, so some hand-offs land while the port is
        // open and the others are left to find it closed.
        if (i % 10 == 0)
            loop.waitForWork(1);
        port.SetOpen(false);
        ASSERT_EQ(TCommTestAccess::ThreadCount(port), 0);
        {
            std::lock_guard lock(line->Mutex);
            // The line outlives each device, so what was not read is dropped; otherwise unread
            // arrivals would pile up over the thousand cycles.
            line->Rx.clear();
        }
    }
    // Runs whatever hand-offs are still queued; each belongs to a port that has since closed.
    loop.runPending();
    EXPECT_GT(line->Written().size(), 0u);
    EXPECT_TRUE(WaitFor([&] { return ThreadCountNow() == threads; }));
}
