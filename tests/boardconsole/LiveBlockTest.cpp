// The live block decoder, register by register, and the version block.

#include "boardconsole/LiveBlock.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Only the clock registers are set; every other register is zero, so each test changes just the
// registers it checks. r[1] packs month 3 and day 7, r[2] hour 9 and minute 5, and r[3] seconds 3
// in its high byte and weekday 4 in its low byte.
std::array<std::int16_t, LiveRegisterCount> quietBlock()
{
    std::array<std::int16_t, LiveRegisterCount> r{};
    r[0] = 2024;
    r[1] = 3 * 256 + 7;
    r[2] = 9 * 256 + 5;
    r[3] = 3 * 256 + 4;
    return r;
}

} // namespace

TEST(ReadSignedWordBE, ReadsBigEndianSigned)
{
    // Data starts at offset 2 with the high byte first. The 16-bit value is signed, so 0xFFFE
    // reads as -2 and 0x8000 as -32768.
    const std::uint8_t reply[] = {3, 4, 0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00};
    EXPECT_EQ(ReadSignedWordBE(reply, 2), 0x1234);
    EXPECT_EQ(ReadSignedWordBE(reply, 4), -2);
    EXPECT_EQ(ReadSignedWordBE(reply, 6), -32768);
}

TEST(LiveBlock, ClockTexts)
{
    auto r = quietBlock();
    LiveValues v = DecodeLiveBlock(r);
    EXPECT_EQ(v.date, "2024-3-7");
    EXPECT_EQ(v.time, "9:05:03");
    EXPECT_EQ(v.weekday, "Thursday");

    // The hour is not padded but minutes and seconds are, so the time shows as "23:59:00". Weekday
    // 6 in the low byte of r[3] decodes as Saturday.
    r[2] = 23 * 256 + 59;
    r[3] = 0 * 256 + 6;
    v = DecodeLiveBlock(r);
    EXPECT_EQ(v.time, "23:59:00");
    EXPECT_EQ(v.weekday, "Saturday");

    // Weekday codes past 6 (7, 9 and 255) all decode as "Sunday".
    for (int weekday : {7, 9, 255}) {
        r[3] = static_cast<std::int16_t>(weekday);
        EXPECT_EQ(DecodeLiveBlock(r).weekday, "Sunday") << weekday;
    }
}

TEST(LiveBlock, InputValidityLimits)
{
    struct Case {
        unsigned reg;
        int raw;
        bool valid;
        const char* text;
    };
    // Registers 4..9 are inputs 0..5, raw in hundredths. Register 4 is valid only in -4000..7500,
    // register 8 only from 0, and register 9 only up to 1020. An invalid value shows "0.0", and
    // trailing zeros are dropped, so 1020 shows "10.2".
    const Case cases[] = {
        {4, -4001, false, "0.0"}, {4, -4000, true, "-40"},   {4, 7500, true, "75"},   {4, 7501, false, "0.0"},
        {5, 2155, true, "21.55"}, {7, -1, true, "-0.01"},    {8, 0, true, "0"},       {8, -1, false, "0.0"},
        {9, 1020, true, "10.2"},  {9, 1021, false, "0.0"},   {8, 512, true, "5.12"},
    };
    for (const Case& c : cases) {
        auto r = quietBlock();
        r[c.reg] = static_cast<std::int16_t>(c.raw);
        const LiveValues v = DecodeLiveBlock(r);
        const unsigned i = c.reg - 4;
        EXPECT_EQ(v.inputValid[i], c.valid) << c.reg << " " << c.raw;
        EXPECT_EQ(v.inputText[i], c.text) << c.reg << " " << c.raw;
        // Inputs 0..3 are charted as chartTin and the rest as chartAin.
        const float chart = i < 4 ? v.chartTin[i] : v.chartAin[i - 4];
        if (c.valid)
            EXPECT_FLOAT_EQ(chart, static_cast<float>(c.raw * 0.01));
        else
            EXPECT_EQ(chart, NoChartValue);
    }
}

TEST(LiveBlock, OutputsAndBits)
{
    auto r = quietBlock();
    // The same raw 1000 shows "10" in r[13] but "100" in r[14], so each output keeps its own
    // scale.
    r[10] = 512;
    r[13] = 1000;
    r[14] = 1000;
    r[16] = 5;
    // 0x81 sets digital inputs 0 and 7. 0xFF41 keeps only its low seven bits, so relays 0 and 6
    // are on.
    r[17] = static_cast<std::int16_t>(0x81);
    r[18] = static_cast<std::int16_t>(0xFF41);   // bits beyond 6 are ignored
    r[19] = 3;
    // r[20] at 0 means manual mode and 2 does not; r[26] at 1 means running.
    r[20] = 0;
    r[21] = 1234;
    r[22] = -250;
    r[25] = 17;
    r[26] = 1;
    const LiveValues v = DecodeLiveBlock(r);
    EXPECT_EQ(v.outputText[0], "5.12");
    EXPECT_EQ(v.outputText[3], "10");
    EXPECT_EQ(v.outputText[4], "100");
    EXPECT_EQ(v.outputText[6], "0.5");
    EXPECT_FLOAT_EQ(v.chartOut[0], 5.12f);
    EXPECT_TRUE(v.digitalInputs[0]);
    EXPECT_TRUE(v.digitalInputs[7]);
    EXPECT_FALSE(v.digitalInputs[1]);
    const std::array<bool, 7> relays = {true, false, false, false, false, false, true};
    EXPECT_EQ(v.outputs, relays);
    EXPECT_EQ(v.chartRelays, relays);
    EXPECT_EQ(v.fanSpeed, "3");
    EXPECT_TRUE(v.manualMode);
    EXPECT_FLOAT_EQ(v.chartTupd, 12.34f);
    EXPECT_FLOAT_EQ(v.chartTupt, -2.5f);
    EXPECT_EQ(v.controlStatus, "Control Status: 17");
    EXPECT_TRUE(v.running);

    r[20] = 2;
    r[26] = 0;
    const LiveValues w = DecodeLiveBlock(r);
    EXPECT_FALSE(w.manualMode);
    EXPECT_FALSE(w.running);
}

TEST(LiveBlock, StopCodeAndCauses)
{
    // Codes 17..21 each tick one stop box, and codes 16 and 22 tick none.
    for (int code = 16; code <= 22; ++code) {
        auto r = quietBlock();
        r[23] = static_cast<std::int16_t>(code);
        const LiveValues v = DecodeLiveBlock(r);
        EXPECT_EQ(v.stopCode, std::to_string(code));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(v.stopBoxes[i], code == 17 + i) << code;
    }
    auto r = quietBlock();
    // The low byte 0x01 gives DIN stop 0. The high byte 0x81 gives AIN stops 0 and 7.
    r[24] = static_cast<std::int16_t>(0x8101);
    const LiveValues v = DecodeLiveBlock(r);
    EXPECT_TRUE(v.dinStops[0]);
    EXPECT_FALSE(v.dinStops[7]);
    EXPECT_TRUE(v.ainStops[0]);
    EXPECT_TRUE(v.ainStops[7]);
    EXPECT_FALSE(v.ainStops[1]);
}

TEST(LiveBlock, DebugVariable)
{
    struct Case {
        int raw;
        const char* text;
    };
    // A negative value prints as 32-bit hex; a non-negative one prints as at least four hex
    // digits.
    for (const Case& c : {Case{-1, "Debug var: -1 0xFFFFFFFF"}, Case{255, "Debug var: 255 0x00FF"},
                          Case{0x7FFF, "Debug var: 32767 0x7FFF"}, Case{-32768, "Debug var: -32768 0xFFFF8000"}}) {
        auto r = quietBlock();
        r[27] = static_cast<std::int16_t>(c.raw);
        EXPECT_EQ(DecodeLiveBlock(r).debugVar, c.text);
    }
}

TEST(VersionBlock, VersionAndSerial)
{
    struct Case {
        int reg248;
        const char* text;
    };
    // Values below 1000 print two decimals (305 gives 3.05) and from 1000 on three decimals. 65535
    // passes as int16 -1 and is read back unsigned.
    for (const Case& c : {Case{999, "Version: 9.99"}, Case{1000, "Version: 1.000"}, Case{65535, "Version: 65.535"},
                          Case{0, "Version: 0.00"}, Case{305, "Version: 3.05"}}) {
        const VersionValues v = DecodeVersionBlock(static_cast<std::int16_t>(c.reg248), -1);
        EXPECT_EQ(v.versionText, c.text);
        EXPECT_EQ(v.firmwareVersion, static_cast<std::uint16_t>(c.reg248));
        EXPECT_EQ(v.serialText, "Serial No.: 65535");
    }
}

TEST(ClockRegisters, PackedAsTheBoardExpects)
{
    // 14:05:09 on a Sunday.
    const auto regs = ClockRegisters(2026, 12, 13, 14, 5, 9, 0);
    EXPECT_EQ(regs[0], 2026);
    EXPECT_EQ(regs[1], 12 * 256 + 13);
    // The hour 14 (0x0E) is the high byte and the minute the low byte. r[3] holds seconds 9 high
    // and weekday 0 low, the layout the decoder reads.
    EXPECT_EQ(regs[2], 0x0E05);
    EXPECT_EQ(regs[3], 0x0900);
}
