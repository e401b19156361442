// The J7 board personality through libmodbus's client: register map, defaults inside
// the console's edit ranges, the running clock, the address change through unit 254,
// the run state and manual I/O reflected in the live block, the week schedule and the
// manual and calibration registers keeping what is written.
#include "sim/Simulator.h"
#include "sim/personalities/J7Board.h"
#include "sim/personalities/Registry.h"
#include "tests/sim/BoardFixture.h"
#include "tests/sim/ModbusPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

using namespace sim;
using sim::test::ModbusPeer;

namespace {

// A loopback address of its own, apart from those used by the tool and K5 tests. The fixture binds
// port 0 there, so each test gets a free port.
constexpr const char* kAddr = "127.0.0.33";

// start() installs a J7Board with the given options, serves it over TCP, and connects the peer
// with options.address as its unit.
class J7Tcp : public sim::test::BoardTcpFixture<J7Board, J7Options> {
protected:
    J7Tcp() : BoardTcpFixture(kAddr) {}
};

// Reinterprets a register as two's complement, so 0xF448 becomes -3000.
std::int16_t s16(std::uint16_t v) { return static_cast<std::int16_t>(v); }

} // namespace

TEST_F(J7Tcp, EveryBlockTheConsoleReadsExists)
{
    start();
    struct Block {
        int first, count;
    };
    // Blocks may overlap, such as {45, 2} and {45, 4}. Each one is read as a single request, so a
    // gap anywhere inside a block makes that whole read fail.
    const Block blocks[] = {
        {0, 28}, {45, 2}, {248, 2}, {29, 6}, {169, 12}, {37, 5}, {55, 1}, {42, 2}, {28, 1}, {45, 4},
        {56, 7}, {63, 14}, {77, 10}, {87, 2}, {49, 6}, {80, 4}, {206, 1}, {247, 1}, {250, 10},
        {181, 6}, {187, 6}, {202, 1}, {207, 1}, {203, 1}, {162, 7}, {155, 7}, {205, 1}, {204, 1},
        {152, 3}, {36, 1}, {264, 1}, {193, 3}, {199, 3}, {249, 1}, {208, 2}, {89, 42}, {131, 21},
        {214, 12}, {226, 4}, {233, 4}, {240, 4},
    };
    for (const Block& b : blocks) {
        std::vector<std::uint16_t> v;
        EXPECT_TRUE(peer.read(b.first, b.count, v)) << b.first << " [" << b.count << "]: " << peer.error();
    }
    // Without temperature correction 260..263 do not exist; 264 does.
    std::vector<std::uint16_t> v;
    // The refusal must be the illegal data address exception, for both reads and writes, and also
    // just past 264.
    EXPECT_FALSE(peer.read(260, 4, v));
    EXPECT_EQ(peer.lastErrno(), EMBXILADD);
    EXPECT_FALSE(peer.writeSingle(262, 480));
    EXPECT_EQ(peer.lastErrno(), EMBXILADD);
    EXPECT_FALSE(peer.read(265, 1, v));
    EXPECT_EQ(peer.lastErrno(), EMBXILADD);
}

TEST_F(J7Tcp, TemperatureCorrectionRegistersWithBoardType1)
{
    start({.address = 1, .version = 312, .serial = 10452, .boardType = 1, .drift = false});
    const auto v = read(260, 4);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_GE(s16(v[0]), -9);
    EXPECT_LE(s16(v[0]), 9);
    EXPECT_LE(v[2], 1439);
    EXPECT_LE(v[3], 1439);
    // The written value is checked on the simulator side through getRegister, not over the wire.
    EXPECT_TRUE(peer.writeSingle(262, 450));
    EXPECT_EQ(sim.getRegister(262), 450);
}

TEST_F(J7Tcp, DefaultsLieInsideTheEditRanges)
{
    start({.address = 1, .version = 312, .serial = 10452, .boardType = 1, .drift = false});
    // A snapshot of registers 0..264 taken directly from the simulator, without going through
    // Modbus.
    const auto r = sim.getRegisters(0, 265);
    struct Range {
        int first, last;   // registers
        int min, max;      // signed register values
    };
    // Each range covers first..last inclusive. Values are compared as signed, so defaults such as
    // -1 or -3000 can pass.
    const Range ranges[] = {
        {29, 29, 0, 3000},   {30, 30, 0, 3},       {31, 31, 50, 1000},  {32, 32, 0, 3},     {33, 33, 300, 1000},
        {34, 34, -1, 3},     {37, 37, 0, 500},     {38, 38, 0, 6},      {40, 40, 100, 2500}, {41, 41, 100, 1500},
        {42, 42, 0, 3},      {43, 43, 0, 3},       {45, 46, 0, 1000},   {47, 48, 0, 6},     {49, 50, 0, 5000},
        {51, 51, 0, 3000},   {52, 52, 0, 3000},    {53, 53, 0, 2000},   {54, 54, 0, 3},     {56, 56, 0, 100},
        {57, 57, 0, 2000},   {58, 58, 0, 25000},   {59, 59, 1, 999},    {60, 60, 0, 1},     {61, 61, 0, 3},
        {62, 62, 0, 1000},   {63, 63, 0, 100},     {64, 64, 0, 2000},   {65, 65, 0, 25000}, {66, 66, 1, 999},
        {67, 67, 0, 2},      {68, 68, 0, 6},       {69, 69, 1, 3},      {70, 72, 4, 6},     {74, 76, 0, 100},
        {77, 77, 0, 100},    {78, 78, 0, 2000},    {79, 79, 0, 25000},  {80, 80, 1, 999},   {81, 81, 0, 100},
        {82, 82, 0, 2000},   {83, 83, 0, 25000},   {84, 84, 1, 999},    {85, 85, 0, 1},     {86, 86, 0, 3},
        {87, 87, 0, 2},      {88, 88, 0, 3},       {131, 151, 0, 3},    {162, 165, 0, 1000}, {166, 168, 0, 1000},
        {181, 184, -3000, 7500}, {185, 186, 0, 1000}, {193, 194, 100, 900}, {195, 195, 100, 1000},
        {199, 201, -1, 6},   {206, 206, 0, 1},     {208, 208, 1, 247},  {260, 260, -9, 9},  {262, 263, 0, 1439},
    };
    for (const Range& g : ranges)
        for (int a = g.first; a <= g.last; ++a) {
            EXPECT_GE(s16(r[static_cast<std::size_t>(a)]), g.min) << "register " << a;
            EXPECT_LE(s16(r[static_cast<std::size_t>(a)]), g.max) << "register " << a;
        }
    // Register 39 must hold one of a fixed set of steps, not a value from a range.
    const int deltaU = r[39];
    EXPECT_TRUE(deltaU == 10 || deltaU == 20 || deltaU == 50 || deltaU == 100 || deltaU == 200);
    // Timers in seconds: T1..T12 ranges.
    const int timerMin[] = {1, 1, 60, 5, 60, 60, 60, 60, 120, 120, 120, 60};
    const int timerMax[] = {180, 20, 3600, 200, 300, 1800, 3600, 3600, 600, 600, 600, 3600};
    const int timerUnit[] = {1, 1, 60, 1, 60, 60, 60, 60, 60, 60, 60, 60};
    // T1..T12 sit in registers 169..180. A unit of 60 means the stored seconds must be whole
    // minutes, so 120 passes for T3 while 90 would fail.
    for (int t = 0; t < 12; ++t) {
        const int v = r[static_cast<std::size_t>(169 + t)];
        EXPECT_GE(v, timerMin[t]) << "T" << t + 1;
        EXPECT_LE(v, timerMax[t]) << "T" << t + 1;
        EXPECT_EQ(v % timerUnit[t], 0) << "T" << t + 1 << " shows whole minutes";
    }
    // Triac simulation times 1..6000 s in tenths.
    for (int a = 152; a <= 154; ++a) {
        EXPECT_GE(r[static_cast<std::size_t>(a)], 10);
        EXPECT_LE(r[static_cast<std::size_t>(a)], 60000);
    }
    // The schedule: times within a day, never earlier than the entry before.
    for (int d = 0; d < 7; ++d)
        for (int i = 0; i < 6; ++i) {
            // The schedule occupies 89..130, six entries per day, with entry i of day d at 89 + 6d
            // + i. Day 6 entry 0 is therefore 125, the Saturday used in the schedule test.
            const int v = r[static_cast<std::size_t>(89 + 6 * d + i)];
            EXPECT_LE(v, 1439);
            if (i > 0) {
                EXPECT_GE(v, r[static_cast<std::size_t>(89 + 6 * d + i - 1)]) << "day " << d << " entry " << i;
            }
        }
    // Live inputs that the console shows as valid.
    for (int a = 4; a <= 7; ++a) {
        EXPECT_GE(s16(r[static_cast<std::size_t>(a)]), -4000);
        EXPECT_LE(s16(r[static_cast<std::size_t>(a)]), 7500);
    }
    EXPECT_LE(r[8], 1020);
    EXPECT_LE(r[9], 1020);
    // Only the low byte of 264 counts, read as a signed 8-bit value, so 0x00FF gives -1.
    const int alarm = static_cast<std::int8_t>(r[264] & 0xFF);
    EXPECT_GE(alarm, -1);
    EXPECT_LE(alarm, 6);
}

TEST_F(J7Tcp, ClockRunsFromLocalTimeAndIsSetByAWrite)
{
    start();
    // Starts on the PC's local time.
    const std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    auto c = read(0, 4);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0], lt.tm_year + 1900);
    // The month is packed in the high byte and the day in the low byte; March 1st reads as 0x0301.
    EXPECT_EQ(c[1], ((lt.tm_mon + 1) << 8) | lt.tm_mday);
    EXPECT_EQ(c[3] & 0xFF, lt.tm_wday);
    // Register 2 holds the hour and minute, and register 3 holds the second in its high byte and
    // the weekday in its low byte.
    const int boardSecs = (c[2] >> 8) * 3600 + (c[2] & 0xFF) * 60 + (c[3] >> 8);
    const int pcSecs = lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec;
    // Taking the difference modulo 86399 tolerates a midnight wrap: a board at 23:59:59 (86399 s)
    // against a PC at 00:00:00 gives 0.
    EXPECT_LE(std::abs(boardSecs - pcSecs) % 86399, 2);

    // 2024-02-29 23:59:58, a Thursday, written with the weekday the program sends (4).
    ASSERT_TRUE(peer.writeMultiple(0, {2024, (2 << 8) | 29, (23 << 8) | 59, (58 << 8) | 4})) << peer.error();
    c = read(0, 4);
    EXPECT_EQ(c[0], 2024);
    EXPECT_EQ(c[1], (2 << 8) | 29);
    EXPECT_EQ(c[2], (23 << 8) | 59);
    // The clock may already have ticked once since the write, so only a lower bound is checked on
    // the seconds.
    EXPECT_GE(c[3] >> 8, 58);
    EXPECT_EQ(c[3] & 0xFF, 4);

    // The clock runs: within a few seconds it passes midnight into March 1st, a Friday.
    bool rolled = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 100 ms for up to 5 s until the date register reads March 1st.
    while (!rolled && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        c = read(0, 4);
        rolled = c[1] == ((3 << 8) | 1);
    }
    ASSERT_TRUE(rolled);
    EXPECT_EQ(c[2] >> 8, 0);
    EXPECT_EQ(c[3] & 0xFF, 5);
}

TEST_F(J7Tcp, ClockKeepsAWrittenWeekdayAndRefusesImpossibleDates)
{
    start();
    // A weekday that does not match the date is kept as written (the board trusts the program).
    ASSERT_TRUE(peer.writeMultiple(0, {2031, (7 << 8) | 4, (12 << 8) | 0, (0 << 8) | 0}));
    // The low byte shows that weekday 0 came back exactly as written.
    EXPECT_EQ(read(3, 1)[0] & 0xFF, 0);
    // Setting only the time keeps the date.
    ASSERT_TRUE(peer.writeSingle(2, (6 << 8) | 30));
    auto c = read(0, 4);
    EXPECT_EQ(c[0], 2031);
    EXPECT_EQ(c[1], (7 << 8) | 4);
    EXPECT_EQ(c[2], (6 << 8) | 30);

    struct Bad {
        std::vector<std::uint16_t> regs;
        const char* what;
    };
    // Each bad write must be refused as a whole with the illegal data value exception.
    const Bad bad[] = {
        {{2023, (2 << 8) | 29, 0, 0}, "no February 29th in 2023"},
        {{2024, (13 << 8) | 1, 0, 0}, "month 13"},
        {{2024, (4 << 8) | 31, 0, 0}, "April 31st"},
        {{2024, (1 << 8) | 1, (24 << 8) | 0, 0}, "hour 24"},
        {{2024, (1 << 8) | 1, (0 << 8) | 60, 0}, "minute 60"},
        {{2024, (1 << 8) | 1, 0, (60 << 8) | 0}, "second 60"},
        {{2024, (1 << 8) | 1, 0, 7}, "weekday 7"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(peer.writeMultiple(0, b.regs)) << b.what;
        EXPECT_EQ(peer.lastErrno(), EMBXILVAL) << b.what;
    }
    // The date still reads as it was before the refused writes, so none of them changed the clock
    // in part.
    c = read(0, 2);
    EXPECT_EQ(c[0], 2031);
    EXPECT_EQ(c[1], (7 << 8) | 4);

    // From the test side too.
    EXPECT_TRUE(board->setClock(2030, 1, 1, 0, 0, 0, 2));
    EXPECT_EQ(board->clockRegisters()[0], 2030);
    // setClock reports an impossible date such as February 30th by returning false.
    EXPECT_FALSE(board->setClock(2030, 2, 30, 0, 0, 0, 2));
}

TEST_F(J7Tcp, AddressChangesAtOnceThroughUnit254)
{
    start();
    // libmodbus's client cannot be set to unit 254: raw requests.
    using Bytes = std::vector<std::uint8_t>;
    // Frames are {unit, function, address high, address low, value or count high, low}. The reply
    // to reading 208..209 starts with byte count 4 and then the current address, 1.
    EXPECT_EQ(peer.raw({254, 3, 0, 208, 0, 2}), (Bytes{3, 4, 0, 1, 0, 0}));
    // Function 6 with the 0x80 bit set (0x86) and exception 3: both 0 and 248 are refused as
    // addresses.
    EXPECT_EQ(peer.raw({254, 6, 0, 208, 0, 0}), (Bytes{0x86, 3}));
    EXPECT_EQ(peer.raw({254, 6, 0, 208, 0, 248}), (Bytes{0x86, 3}));
    // A normal reply to a single write echoes the address and the value written.
    EXPECT_EQ(peer.raw({254, 6, 0, 208, 0, 5}), (Bytes{6, 0, 208, 0, 5}));
    EXPECT_EQ(peer.raw({254, 3, 0, 208, 0, 2}), (Bytes{3, 4, 0, 5, 0, 0}));
    EXPECT_EQ(board->address(), 5);
    // After the change the simulator answers only unit 5 and the broadcast-like unit 254; unit 1
    // is gone.
    EXPECT_EQ(sim.units(), (std::set<std::uint8_t>{5, 254}));

    std::vector<std::uint16_t> v;
    {
        // The short timeout lasts only for this scope, so the unanswered read fails after 200 ms
        // and later reads get the patient timeout again.
        const auto quiet = peer.shortTimeout(200);
        EXPECT_FALSE(peer.read(208, 1, v)) << "unit 1 is no longer answered";
        EXPECT_EQ(peer.lastErrno(), ETIMEDOUT);
    }
    // A fresh connection, so the timed-out exchange leaves nothing pending on the socket before
    // unit 5 is used.
    peer.reconnect();
    peer.setUnit(5);
    ASSERT_TRUE(peer.read(208, 1, v)) << peer.error();
    EXPECT_EQ(v[0], 5);
    // The log records every write to 208, including the two refused ones, in the order they were
    // sent.
    EXPECT_EQ(sim.log().writesTo(208), (std::vector<std::uint16_t>{0, 248, 5}));
    // All five raw frames above went to unit 254.
    EXPECT_EQ(sim.log().count(RequestMatch().onUnit(254)), 5u);
}

TEST_F(J7Tcp, ModeAndRunStateShowInTheLiveBlock)
{
    start();
    // Register 26 in the live block is the run state and starts as 1. Registers 10..19 are saved
    // so they can be compared after the restart.
    auto live = read(0, 28);
    ASSERT_EQ(live[26], 1);
    const auto outputsBefore = sim.getRegisters(10, 10);

    ASSERT_TRUE(peer.writeSingle(20, 0));
    EXPECT_EQ(read(0, 28)[20], 0);
    // Any nonzero value written to 20 reads back as 1.
    ASSERT_TRUE(peer.writeSingle(20, 7));
    EXPECT_EQ(read(0, 28)[20], 1);

    ASSERT_TRUE(peer.writeSingle(26, 0));
    live = read(0, 28);
    EXPECT_EQ(live[26], 0);
    // Register 17 is left out of this check and is not required to be zero while stopped.
    for (int r : {10, 11, 12, 13, 14, 15, 16, 18, 19})
        EXPECT_EQ(live[static_cast<std::size_t>(r)], 0) << "register " << r << " while stopped";
    ASSERT_TRUE(peer.writeSingle(26, 0));   // stopping twice keeps what to restore
    ASSERT_TRUE(peer.writeSingle(26, 1));
    live = read(0, 28);
    EXPECT_EQ(live[26], 1);
    // Restarting restores all of 10..19 exactly as they were before the stop.
    EXPECT_EQ(std::vector<std::uint16_t>(live.begin() + 10, live.begin() + 20), outputsBefore);
}

TEST_F(J7Tcp, ManualValuesShowInTheLiveBlockWhileManual)
{
    start();
    const std::uint16_t autoIn1 = sim.getRegister(4);
    const std::uint16_t autoOut5 = sim.getRegister(14);
    const std::uint16_t autoDigital = sim.getRegister(17);

    // -3000 travels as 0xF448. The manual value for input 1 in 181 appears in live register 4 only
    // once that input's flag in 187..192 is set.
    ASSERT_TRUE(peer.writeSingle(181, static_cast<std::uint16_t>(-3000)));
    EXPECT_EQ(sim.getRegister(4), autoIn1) << "automatic row ignores the manual value";
    ASSERT_TRUE(peer.writeMultiple(187, {1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(s16(read(4, 1)[0]), -3000);
    ASSERT_TRUE(peer.writeSingle(181, 1234));
    EXPECT_EQ(read(4, 1)[0], 1234);
    // Clearing the flags brings back the automatic value, not the last manual one.
    ASSERT_TRUE(peer.writeMultiple(187, {0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(read(4, 1)[0], autoIn1);

    // 166 holds the manual value for the output shown in live register 14, and 159 switches it to
    // manual.
    ASSERT_TRUE(peer.writeSingle(166, 1000));
    ASSERT_TRUE(peer.writeSingle(159, 1));
    EXPECT_EQ(read(14, 1)[0], 1000);
    ASSERT_TRUE(peer.writeSingle(159, 0));
    EXPECT_EQ(read(14, 1)[0], autoOut5);

    // 202 holds the manual digital levels and 203 picks which bits are taken from it. With 0x84
    // and mask 0x04 only bit 2 is forced on; bit 7 is ignored.
    ASSERT_TRUE(peer.writeSingle(202, 0x84));
    ASSERT_TRUE(peer.writeSingle(203, 0x04));   // only DIN3 manual
    EXPECT_EQ(read(17, 1)[0], (autoDigital & ~0x04) | 0x04);
    ASSERT_TRUE(peer.writeSingle(203, 0));
    EXPECT_EQ(read(17, 1)[0], autoDigital);
}

TEST_F(J7Tcp, CalibrationLimitsDriveTheStatusRegisters)
{
    start({.address = 1, .version = 1000, .serial = 1, .boardType = 0, .drift = false});
    EXPECT_EQ(read(250, 10), std::vector<std::uint16_t>(10, 0));
    // The status for AIN k sits at 249 + k and for AOUT k at 255 + k. AIN5 uses limits 218 and 224
    // and shows in st[4]; AOUT3 uses 228 and 235 and shows in st[8].
    ASSERT_TRUE(peer.writeSingle(218, 1000));   // AIN5 low limit
    ASSERT_TRUE(peer.writeSingle(228, 1000));   // AOUT3 low voltage
    auto st = read(250, 10);
    EXPECT_EQ(st[4], 1);
    EXPECT_EQ(st[8], 1);
    // Writing the matching high limit returns each status to 0.
    ASSERT_TRUE(peer.writeSingle(224, 9000));   // AIN5 high limit
    ASSERT_TRUE(peer.writeSingle(235, 9000));   // AOUT3 high voltage
    EXPECT_EQ(read(250, 10), std::vector<std::uint16_t>(10, 0));
    ASSERT_TRUE(peer.writeSingle(230, 1));      // between the two blocks: no status
    EXPECT_EQ(read(250, 10), std::vector<std::uint16_t>(10, 0));
}

TEST_F(J7Tcp, ScheduleKeepsADayWrittenWholeAndRefusesImpossibleValues)
{
    start();
    // The day starting at 125 is day 6; its three levels are at 131 + 3 * 6 = 149..151.
    const std::vector<std::uint16_t> saturday = {360, 450, 450, 1200, 1200, 1439};
    ASSERT_TRUE(peer.writeMultiple(125, saturday));
    ASSERT_TRUE(peer.writeMultiple(149, {0, 2, 3}));
    EXPECT_EQ(read(125, 6), saturday);
    EXPECT_EQ(read(149, 3), (std::vector<std::uint16_t>{0, 2, 3}));

    // Refused whole: a time past the day's last minute, a level beyond 3, also where
    // the write runs on from the times into the levels.
    const struct {
        int first;
        std::vector<std::uint16_t> values;
    } refused[] = {
        {125, {360, 450, 450, 1200, 1200, 1440}},
        {150, {4}},
        {129, {1300, 1400, 1200, 1}},   // 129, 130 times; 131, 132 Sunday's levels
        {151, {65535}},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(peer.writeMultiple(r.first, r.values)) << r.first;
        EXPECT_EQ(peer.lastErrno(), EMBXILVAL) << r.first;
    }
    // Every refused write left both the times and the levels untouched.
    EXPECT_EQ(read(125, 6), saturday);
    EXPECT_EQ(read(149, 3), (std::vector<std::uint16_t>{0, 2, 3}));
    // A write beside the schedule is not its business.
    EXPECT_TRUE(peer.writeMultiple(87, {2, 3, 1439, 1439}));
    // Here 1440 lands on 89, the first Sunday time, so the whole write is refused, including the
    // registers outside the schedule.
    EXPECT_FALSE(peer.writeMultiple(87, {2, 3, 1440}));
}

TEST_F(J7Tcp, ManualAndCalibrationRegistersKeepWhatIsWritten)
{
    start();
    // Each write is checked against the value read back. Register 247 turns any nonzero value into
    // 1, so writing 5 reads back 1.
    const struct {
        int reg;
        std::uint16_t value;
        std::uint16_t kept;
    } writes[] = {
        {36, 0x05, 0x05},     {207, 0x81, 0x81},   {264, 0xFFFF, 0xFFFF}, {154, 60000, 60000},
        {168, 1000, 1000},    {247, 1, 1},         {247, 5, 1},           {247, 0, 0},
        {240, 4095, 4095},    {243, 65534, 65534}, {219, 10000, 10000},   {236, 9000, 9000},
    };
    for (const auto& w : writes) {
        ASSERT_TRUE(peer.writeSingle(w.reg, w.value)) << w.reg;
        EXPECT_EQ(read(w.reg, 1)[0], w.kept) << w.reg;
    }
    // All seven registers 155..161 take a multiple write of 1 and keep it.
    ASSERT_TRUE(peer.writeMultiple(155, {1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(read(155, 7), std::vector<std::uint16_t>(7, 1));
}

TEST_F(J7Tcp, DriftKeepsInputsNearTheirValuesAndLeavesManualOnesAlone)
{
    start({.address = 1, .version = 312, .serial = 1, .boardType = 0, .drift = true});
    // Holds live inputs 4..8 as they were before drift starts.
    const auto base = sim.getRegisters(4, 5);
    ASSERT_TRUE(peer.writeSingle(182, 1111));
    ASSERT_TRUE(peer.writeSingle(188, 1));   // input 2 manual
    for (int i = 0; i < 5; ++i) {
        const auto live = read(4, 5);
        // Each automatic input may drift by at most 80, the manual one stays exactly 1111, and
        // register 8 stays within 1020. There are five reads, 20 ms apart.
        EXPECT_LE(std::abs(s16(live[0]) - s16(base[0])), 80);
        EXPECT_EQ(live[1], 1111);
        EXPECT_LE(std::abs(s16(live[2]) - s16(base[2])), 80);
        EXPECT_LE(live[4], 1020);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST_F(J7Tcp, VersionIsReadOnlyAndSerialWritable)
{
    start({.address = 7, .version = 1000, .serial = 65535, .boardType = 0, .drift = false});
    auto v = read(248, 2);
    EXPECT_EQ(v[0], 1000);
    EXPECT_EQ(v[1], 65535);
    // The version is refused as an illegal address, while the serial accepts any 16-bit value.
    EXPECT_FALSE(peer.writeSingle(248, 999));
    EXPECT_EQ(peer.lastErrno(), EMBXILADD);
    ASSERT_TRUE(peer.writeSingle(249, 4464));
    v = read(248, 2);
    EXPECT_EQ(v[0], 1000);
    EXPECT_EQ(v[1], 4464);
}

TEST(J7Rtu, AnswersItsAddressAnd254OnlyAndMovesAtOnce)
{
    Simulator sim;
    // Default options are used: unit 1 and version 312, as the read of 248 shows.
    sim.install<J7Board>();
    std::string err;
    ASSERT_TRUE(sim.startPty(&err)) << err;
    ModbusPeer peer = ModbusPeer::rtu(sim.slavePath(), 1);
    ASSERT_TRUE(peer) << peer.error();
    std::vector<std::uint16_t> v;
    ASSERT_TRUE(peer.read(0, 28, v)) << peer.error();
    ASSERT_TRUE(peer.read(248, 2, v)) << peer.error();
    EXPECT_EQ(v[0], 312);

    // Over RTU the board stays silent for a unit that is not its own, so the read times out.
    peer.setUnit(2);
    {
        const auto quiet = peer.shortTimeout(300);
        EXPECT_FALSE(peer.read(248, 1, v));
        EXPECT_EQ(peer.lastErrno(), ETIMEDOUT);
    }

    // Unit 254 (beyond libmodbus's RTU client): raw frame, then the board answers at 9.
    const auto reply = peer.rawRtu({254, 6, 0, 208, 0, 9});
    // Eight bytes are the echo of the single write: unit, function, two address bytes, two value
    // bytes and the CRC.
    ASSERT_EQ(reply.size(), 8u);
    EXPECT_EQ(reply[0], 254);
    peer.setUnit(9);
    EXPECT_TRUE(peer.read(208, 1, v)) << peer.error();
    EXPECT_EQ(v[0], 9);
    peer.setUnit(1);
    // This short timeout lasts until the end of the test; the old unit 1 no longer gets a reply.
    const auto quiet = peer.shortTimeout(300);
    EXPECT_FALSE(peer.read(208, 1, v));
}

TEST(J7Options, CommandLineOptions)
{
    // Addresses 1..247 are accepted, so 0 and 248 are refused. The version must fit in 16 bits,
    // and drift takes "0" but not "yes".
    sim::test::ExpectOptions("j7", {
        {{}, true},
        {{{"address", "247"}, {"version", "1012"}, {"serial", "0"}, {"boardtype", "1"}}, true},
        {{{"unit", "3"}}, true},
        {{{"address", "0"}}, false},
        {{{"address", "248"}}, false},
        {{{"version", "65536"}}, false},
        {{{"serial", "12x"}}, false},
        {{{"boardtype", "2"}}, false},
        {{{"drift", "0"}}, true},
        {{{"drift", "yes"}}, false},
        {{{"colour", "red"}}, false},
    });
    std::string err;
    // "unit" sets the same option as "address", as options().address shows.
    auto p = findBoardKind("j7")->make({{"unit", "3"}, {"version", "1012"}, {"boardtype", "1"}}, &err);
    auto* j7 = dynamic_cast<J7Board*>(p.get());
    ASSERT_NE(j7, nullptr);
    EXPECT_EQ(j7->options().address, 3);
    EXPECT_EQ(j7->options().version, 1012);
    EXPECT_EQ(j7->options().boardType, 1);
    EXPECT_TRUE(j7->options().drift) << "the command line runs the demo";
    // A default J7Options has drift off, while the command line turns it on.
    EXPECT_FALSE(J7Options{}.drift) << "tests want exact values";
}
