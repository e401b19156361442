// The paced serial line: its arithmetic in virtual time, exactly; over real
// pseudo-terminals only as bounds that no scheduling delay can break (a byte may come
// late, never early), and with libmodbus's RTU client and the simulator at the ends.
#include "sim/PacedLine.h"
#include "sim/Simulator.h"
#include "tests/comm_serial/PtyPeer.h"
#include "tests/sim/ModbusPeer.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <numeric>
#include <thread>

using sim::characterTime;
using sim::LinePacer;
using sim::Nanos;
using sim::PacedLine;

namespace {

constexpr Nanos T{1000};   // a round character time for the arithmetic

std::vector<std::uint8_t> takeAt(LinePacer& pacer, Nanos now)
{
    std::vector<std::uint8_t> out;
    pacer.takeArrived(now, out);
    return out;
}

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t first)
{
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

} // namespace

TEST(LinePacer, CharacterTimeIsNeverShorterThanTheWire)
{
    struct Case { unsigned baud, bits; Nanos::rep ns; };
    const Case cases[] = {
        {19200, 11, 572917},   // 572916.67 rounded up
        {9600, 10, 1041667},
        {115200, 11, 95487},   // 95486.1 rounded up
        {1000000, 10, 10000},  // exact
        {0, 11, 0},            // no rate: no pacing rather than a division by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(characterTime(c.baud, c.bits).count(), c.ns) << c.baud << " baud, " << c.bits << " bits";
}

TEST(LinePacer, ABurstLeavesOneCharacterTimeApart)
{
    LinePacer pacer(T);
    const auto burst = pattern(10, 0x40);
    pacer.push(burst.data(), burst.size(), Nanos{0});
    EXPECT_TRUE(takeAt(pacer, T - Nanos{1}).empty()) << "nothing before the first character is whole";
    EXPECT_EQ(takeAt(pacer, T), std::vector<std::uint8_t>{0x40});
    EXPECT_EQ(pacer.nextArrival(), 2 * T);
    EXPECT_EQ(takeAt(pacer, 10 * T - Nanos{1}), pattern(8, 0x41));
    EXPECT_EQ(takeAt(pacer, 10 * T), std::vector<std::uint8_t>{0x49});
    EXPECT_TRUE(pacer.empty());
}

TEST(LinePacer, AWriteWaitsForTheLineOnlyWhileItIsBusy)
{
    LinePacer pacer(T);
    const std::uint8_t a[3] = {1, 2, 3}, b = 4, c = 5;
    pacer.push(a, 3, Nanos{0});          // on the wire until 3T
    pacer.push(&b, 1, T);                // queued behind them: whole at 4T
    pacer.push(&c, 1, 10 * T);           // the line is idle again: whole one T after its write
    EXPECT_EQ(takeAt(pacer, 4 * T - Nanos{1}), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(takeAt(pacer, 4 * T), std::vector<std::uint8_t>{4});
    EXPECT_TRUE(takeAt(pacer, 11 * T - Nanos{1}).empty());
    EXPECT_EQ(takeAt(pacer, 11 * T), std::vector<std::uint8_t>{5});
}

namespace {

// A paced line between a bare pseudo-terminal pair (its master is the far program)
// and the near end that a test opens as a program would.
class PacedPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string err;
        ASSERT_TRUE(line.start(far.SlavePath, &err)) << err;
        nearFd = ::open(line.slavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(nearFd, 0);
        termios t{};
        ::tcgetattr(nearFd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(nearFd, TCSANOW, &t);
    }
    void TearDown() override
    {
        if (nearFd >= 0)
            ::close(nearFd);
    }

    serialtest::PtyPair far;
    PacedLine line;
    int nearFd = -1;
    const Nanos charTime = characterTime(19200, 11);
};

} // namespace

TEST_F(PacedPty, BothDirectionsDeliverEveryByteInOrderNoSoonerThanTheWire)
{
    using Clock = std::chrono::steady_clock;
    const std::size_t n = 120;   // 69 ms of wire time each way
    const auto out = pattern(n, 0x10), back = pattern(n, 0x90);

    const auto start = Clock::now();
    ASSERT_EQ(::write(nearFd, out.data(), n), static_cast<ssize_t>(n));
    far.Send(back);
    std::vector<std::uint8_t> atNear;
    std::thread nearReader([&] { atNear = serialtest::PtyPair::ReceiveFrom(nearFd, n); });
    const auto atFar = far.Receive(n);
    const auto farDone = Clock::now();
    nearReader.join();
    const auto nearDone = Clock::now();

    EXPECT_EQ(atFar, out);
    EXPECT_EQ(atNear, back);
    EXPECT_GE(farDone - start, static_cast<std::int64_t>(n) * charTime);
    EXPECT_GE(nearDone - start, static_cast<std::int64_t>(n) * charTime);
}

TEST(PacedLineStart, RefusesAMissingDevice)
{
    PacedLine line;
    std::string err;
    EXPECT_FALSE(line.start("/dev/no-such-tty", &err));
    EXPECT_NE(err.find("/dev/no-such-tty"), std::string::npos) << err;
    EXPECT_TRUE(line.slavePath().empty());
}

// libmodbus's RTU client reads through the paced line from the simulator, and a port
// closed and opened again by the program still reaches the board.
TEST(PacedLineRtu, LibmodbusReadsTheSimulatorAtWireSpeed)
{
    sim::Simulator board;
    board.addRange(0, 200);
    for (std::uint16_t r = 0; r < 125; ++r)
        board.setRegister(r, static_cast<std::uint16_t>(1000 + r));
    std::string err;
    ASSERT_TRUE(board.startPty(&err)) << err;
    PacedLine line;
    ASSERT_TRUE(line.start(board.slavePath(), &err)) << err;

    const Nanos charTime = characterTime(19200, 11);
    for (int session = 0; session < 2; ++session) {
        auto peer = sim::test::ModbusPeer::rtu(line.slavePath(), 1);
        ASSERT_TRUE(peer) << peer.error();
        std::vector<std::uint16_t> values;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(peer.read(0, 125, values)) << peer.error();
        // An 8-byte request and a 255-byte reply: 151 ms on the wire at the least.
        EXPECT_GE(std::chrono::steady_clock::now() - start, (8 + 255) * charTime);
        EXPECT_EQ(values.front(), 1000);
        EXPECT_EQ(values.back(), 1124);
    }
    EXPECT_EQ(board.log().readsOf(0, 125), 2u);
}
