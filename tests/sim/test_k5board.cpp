// The K5 controller personality through libmodbus's client: which blocks each
// firmware answers, the floats of the live block, the clock counted from Sunday = 1,
// the settings the live block mirrors, the A column, board number, address and
// calibration status.
#include "sim/Simulator.h"
#include "sim/personalities/K5Board.h"
#include "sim/personalities/Registry.h"
#include "tests/sim/BoardFixture.h"
#include "tests/sim/ModbusPeer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <ctime>
#include <limits>

using namespace sim;
using sim::test::ModbusPeer;

namespace {

constexpr const char* kAddr = "127.0.0.150";

class K5Tcp : public sim::test::BoardTcpFixture<K5Board, K5Options> {
protected:
    K5Tcp() : BoardTcpFixture(kAddr) {}

    // The float in registers addr, addr + 1 as the console reads it (high word first).
    float readFloat(int addr)
    {
        const auto v = read(addr, 2);
        return v.size() == 2 ? std::bit_cast<float>((std::uint32_t(v[0]) << 16) | v[1]) : 0.0f;
    }
};

std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

} // namespace

TEST(K5Ranges, EachFirmwareAnswersItsBlocksAndNothingElse)
{
    struct Block {
        int first, count;
    };
    // What the console reads from every controller.
    const Block always[] = {{0, 2},     {256, 69},   {365, 38},   {403, 7},   {453, 10},   {512, 66},
                            {578, 22},  {600, 10},   {768, 17},   {785, 47},  {832, 42},   {874, 21},
                            {895, 5},   {900, 1},    {1024, 48},  {1279, 25}, {1304, 20},  {1334, 1},
                            {59136, 2}};
    // Next to the blocks: nothing.
    const Block never[] = {{2, 1},   {255, 1},   {325, 1},   {364, 1},   {410, 1},   {452, 1},  {463, 1},
                           {511, 1}, {610, 1},   {767, 1},   {902, 1},   {1023, 1},  {1075, 1}, {1278, 1},
                           {1335, 1}, {59135, 1}, {59138, 1}, {1060, 20}};
    for (std::uint16_t version : {2010, 2011, 2012, 2112}) {
        SCOPED_TRACE(version);
        Simulator sim;
        sim.install<K5Board>(K5Options{.version = version});
        std::string err;
        ASSERT_TRUE(sim.startTcp(kAddr, 0, &err)) << err;
        ModbusPeer peer = ModbusPeer::tcp(kAddr, sim.port(), 1);
        ASSERT_TRUE(peer) << peer.error();
        std::vector<std::uint16_t> v;
        for (const Block& b : always)
            EXPECT_TRUE(peer.read(b.first, b.count, v)) << b.first << " [" << b.count << "]: " << peer.error();
        for (const Block& b : never) {
            EXPECT_FALSE(peer.read(b.first, b.count, v)) << b.first;
            EXPECT_EQ(peer.lastErrno(), EMBXILADD) << b.first;
        }
        ASSERT_TRUE(peer.read(59136, 1, v));
        EXPECT_EQ(v[0], version);
        // The series from x.x11 on, remote control and fourth intensities from x.x12 on.
        EXPECT_EQ(peer.read(901, 1, v), version % 100 > 10);
        EXPECT_EQ(peer.read(1072, 3, v), version % 100 >= 12);
        EXPECT_EQ(peer.writeSingle(1073, 2), version % 100 >= 12);
        if (version % 100 < 12) {
            EXPECT_EQ(peer.lastErrno(), EMBXILADD);
        }
    }
}

TEST_F(K5Tcp, LiveFloatsHighWordFirstAnyPatternIncluded)
{
    K5Options o;
    o.inputs[1] = std::numeric_limits<float>::infinity();
    o.inputs[2] = std::bit_cast<float>(0x00000001u);   // subnormal
    o.inputs[3] = -1000.0f;
    o.outputs[7] = -std::numeric_limits<float>::infinity();
    start(o);
    // Input 1 as the K5 sends 21.3: 41 AA 66 66.
    EXPECT_EQ(read(260, 2), (std::vector<std::uint16_t>{0x41AA, 0x6666}));
    EXPECT_EQ(bitsOf(readFloat(262)), 0x7F800000u);
    EXPECT_EQ(bitsOf(readFloat(264)), 0x00000001u);
    EXPECT_EQ(readFloat(266), -1000.0f);
    EXPECT_TRUE(std::isnan(readFloat(274)));   // input 8 has no sensor by default
    EXPECT_EQ(bitsOf(readFloat(294)), 0xFF800000u);
    EXPECT_FLOAT_EQ(readFloat(290), 5.5f);      // output 6, shown as 55 %
    EXPECT_FLOAT_EQ(readFloat(298), 152.4f);    // pressure 9
    EXPECT_FLOAT_EQ(readFloat(302), 1250.0f);   // air flow 9
    EXPECT_FLOAT_EQ(readFloat(316), 55.0f);     // supply ventilation
    EXPECT_FLOAT_EQ(readFloat(403), 72.5f);     // trecu

    board->setFloatBits(260, 0x7FC00000);
    EXPECT_EQ(read(260, 2), (std::vector<std::uint16_t>{0x7FC0, 0x0000}));
    EXPECT_EQ(K5Board::floatRegisters(-5.2f), (std::array<std::uint16_t, 2>{0xC0A6, 0x6666}));
}

TEST_F(K5Tcp, ClockCountsFromSundayOneAndIsSetByAWrite)
{
    start();
    const std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    auto c = read(256, 4);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0], lt.tm_year + 1900);
    EXPECT_EQ(c[3] & 0xFF, lt.tm_wday + 1);

    // The console's "Set" sends the weekday from 1 = Sunday: 2024-03-03 was a Sunday.
    ASSERT_TRUE(peer.writeMultiple(256, {2024, (3 << 8) | 3, (13 << 8) | 5, (9 << 8) | 1})) << peer.error();
    c = read(256, 4);
    EXPECT_EQ(c[1], (3 << 8) | 3);
    EXPECT_EQ(c[2], (13 << 8) | 5);
    EXPECT_EQ(c[3] & 0xFF, 1);
    ASSERT_TRUE(peer.writeMultiple(259, {(0 << 8) | 7}));   // Saturday
    EXPECT_EQ(read(259, 1)[0] & 0xFF, 7);

    for (std::uint16_t weekday : {0, 8}) {
        EXPECT_FALSE(peer.writeMultiple(256, {2024, (3 << 8) | 3, 0, weekday})) << weekday;
        EXPECT_EQ(peer.lastErrno(), EMBXILVAL);
    }
    EXPECT_FALSE(peer.writeMultiple(256, {2023, (2 << 8) | 29, 0, 1}));
    EXPECT_EQ(read(259, 1)[0] & 0xFF, 7);

    EXPECT_TRUE(board->setClock(2011, 3, 9, 8, 5, 42, 2));
    EXPECT_EQ(board->clockRegisters()[3] & 0xFF, 2);
    EXPECT_FALSE(board->setClock(2011, 3, 9, 8, 5, 42, 0));
}

TEST_F(K5Tcp, LiveBlockMirrorsTheSettingsItReports)
{
    start();
    struct Mirror {
        int setting;
        std::uint16_t value;
        int live;
        std::uint16_t shown;
    };
    const Mirror mirrors[] = {
        {512, 2150, 307, 2150},    // supply setpoint
        {770, 1900, 309, 1900},    // room setpoint
        {532, 0, 313, 0},          // mode: manual
        {534, 0, 315, 0x0000},     // season: summer, in the high byte
        {534, 1, 315, 0x0100},
        {1056, 1, 320, 0x0100},    // hearth on
        {898, 4321, 59137, 4321},  // board number
    };
    for (const Mirror& m : mirrors) {
        ASSERT_TRUE(peer.writeSingle(m.setting, m.value)) << m.setting << ": " << peer.error();
        EXPECT_EQ(read(m.live, 1)[0], m.shown) << m.setting;
    }
    // The run state is kept as 0 or 1.
    ASSERT_TRUE(peer.writeSingle(314, 7));
    EXPECT_EQ(read(314, 1)[0], 1);
    ASSERT_TRUE(peer.writeSingle(314, 0));
    EXPECT_EQ(read(314, 1)[0], 0);
    // Version and board number belong to the controller.
    EXPECT_FALSE(peer.writeSingle(59136, 2013));
    EXPECT_EQ(peer.lastErrno(), EMBXILADD);
    EXPECT_EQ(read(59136, 1)[0], 2012);
}

TEST_F(K5Tcp, AColumnShowsManualValuesThroughTheirInversion)
{
    start();
    // Automatic: the A column repeats the R column.
    EXPECT_EQ(read(365, 2), read(260, 2));
    EXPECT_EQ(read(401, 1)[0], read(296, 1)[0]);

    ASSERT_TRUE(peer.writeSingle(787, 1234));         // input 3 manual value 12.34
    ASSERT_TRUE(peer.writeSingle(797, 1));            // input 3 manual
    ASSERT_TRUE(peer.writeSingle(810, 750));          // output 6: 75.0 % (x 10)
    ASSERT_TRUE(peer.writeSingle(818, 1));
    ASSERT_TRUE(peer.writeMultiple(821, {0x0001, 0x0004, 0x00FB}));   // DIN1 inverted, DIN3 manual on
    EXPECT_FLOAT_EQ(readFloat(369), 12.34f);
    EXPECT_FLOAT_EQ(readFloat(395), 7.5f);            // shown x 10: 75 %
    EXPECT_FLOAT_EQ(readFloat(264), -5.2f);           // the R column is untouched
    // R: DIN5 on. A: DIN1 inverted (on), DIN3 manual on, DIN5 as measured.
    EXPECT_EQ(read(401, 1)[0], 0x0015);

    ASSERT_TRUE(peer.writeSingle(797, 0));
    EXPECT_FLOAT_EQ(readFloat(369), -5.2f);
}

TEST_F(K5Tcp, AddressAndCalibrationStatus)
{
    start();
    EXPECT_FALSE(peer.writeSingle(899, 248));
    EXPECT_EQ(peer.lastErrno(), EMBXILVAL);
    EXPECT_FALSE(peer.writeSingle(899, 0));

    // Calibration: the low limit starts a channel (AIN1 .. AIN4 come calibrated), the
    // high limit completes it.
    EXPECT_EQ(read(1280, 8), (std::vector<std::uint16_t>{1, 1, 1, 1, 0, 0, 0, 0}));
    ASSERT_TRUE(peer.writeSingle(1290, 500));
    EXPECT_EQ(read(1282, 1)[0], 0);
    ASSERT_TRUE(peer.writeSingle(1303, 1000));
    EXPECT_EQ(read(1280, 8), (std::vector<std::uint16_t>{1, 1, 0, 1, 0, 0, 0, 1}));
    ASSERT_TRUE(peer.writeSingle(1333, 9000));
    EXPECT_EQ(read(1318, 1)[0], 1);
    ASSERT_TRUE(peer.writeSingle(1328, 1000));
    EXPECT_EQ(read(1318, 1)[0], 0);

    ASSERT_TRUE(peer.writeSingle(899, 12));
    EXPECT_EQ(board->address(), 12);
    std::vector<std::uint16_t> v;
    {
        const auto quiet = peer.shortTimeout(200);
        EXPECT_FALSE(peer.read(899, 1, v)) << "unit 1 is no longer answered";
    }
    peer.reconnect();
    peer.setUnit(12);
    ASSERT_TRUE(peer.read(899, 1, v)) << peer.error();
    EXPECT_EQ(v[0], 12);
}

TEST(K5Rtu, AnswersOverAPseudoTerminal)
{
    Simulator sim;
    sim.install<K5Board>(K5Options{.address = 3, .version = 2011});
    std::string err;
    ASSERT_TRUE(sim.startPty(&err)) << err;
    ModbusPeer peer = ModbusPeer::rtu(sim.slavePath(), 3);
    ASSERT_TRUE(peer) << peer.error();
    std::vector<std::uint16_t> v;
    ASSERT_TRUE(peer.read(256, 69, v)) << peer.error();
    ASSERT_TRUE(peer.read(59136, 2, v)) << peer.error();
    EXPECT_EQ(v[0], 2011);
    EXPECT_FALSE(peer.read(1072, 3, v));
    EXPECT_EQ(peer.lastErrno(), EMBXILADD);
}

TEST(K5Options, CommandLineOptions)
{
    sim::test::ExpectOptions("k5", {
        {{}, true},
        {{{"address", "247"}, {"version", "2010"}, {"board", "65535"}, {"series", "0"}}, true},
        {{{"unit", "3"}, {"drift", "0"}}, true},
        {{{"ain1", "nan"}, {"ain2", "-inf"}, {"ain3", "1e-40"}, {"ain10", "21.5"}, {"aout8", "inf"}}, true},
        {{{"address", "0"}}, false},
        {{{"version", "65536"}}, false},
        {{{"ain0", "1"}}, false},
        {{{"ain11", "1"}}, false},
        {{{"aout9", "1"}}, false},
        {{{"ain1", "21,5"}}, false},
        {{{"ain1", "1e40"}}, false},
        {{{"ain1", ""}}, false},
        {{{"colour", "red"}}, false},
    });
    std::string err;
    auto p = findBoardKind("k5")->make({{"unit", "3"}, {"version", "2010"}, {"ain3", "1e-40"}}, &err);
    ASSERT_NE(p, nullptr) << err;
    const auto& k5 = static_cast<const K5Board&>(*p);
    EXPECT_EQ(k5.options().address, 3);
    EXPECT_EQ(k5.options().version, 2010);
    EXPECT_TRUE(k5.options().drift);
    ASSERT_TRUE(k5.options().inputs[2].has_value());
    EXPECT_EQ(std::fpclassify(*k5.options().inputs[2]), FP_SUBNORMAL);
    EXPECT_NE(p->summary().find("firmware 2.010"), std::string::npos) << p->summary();
}
