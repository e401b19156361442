/*
 * Turns the board's live and version registers into display text, flags and chart values, and
 * packs a date and time into clock registers. ClockRegisters packs the high-byte/low-byte pairs
 * that DecodeLiveBlock unpacks for the date and time.
 */
#include "boardconsole/LiveBlock.h"

#include "platform/core/Numbers.h"

#include <cstdio>

namespace quorvel {

// The two bytes are joined high byte first, then read as signed: 0xFF, 0x38 gives 0xFF38, which is
// -200.
std::int16_t ReadSignedWordBE(const std::uint8_t* reply, unsigned offset)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((reply[offset] << 8) | reply[offset + 1]));
}

std::string ScaledText(int value, double scale)
{
    return platform::FloatToStr(static_cast<double>(value) * scale, 15);
}

std::string FixedText(double value, int decimals)
{
    return platform::FloatToStrF(value, decimals);
}

std::string PadTwoDigits(int value)
{
    std::string s = std::to_string(value);
    // Only one-character texts get the zero: 7 gives "07", while -5 stays "-5".
    return s.size() < 2 ? "0" + s : s;
}

namespace {

std::string HexAtLeastFour(int value)
{
    char buf[16];
    // A negative number shows all eight digits of its 32-bit two's complement.
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(static_cast<std::int32_t>(value)));
    return buf;
}

} // namespace

LiveValues DecodeLiveBlock(const std::array<std::int16_t, LiveRegisterCount>& regs)
{
    LiveValues v;
    // Each register goes through uint16 first, so a negative register still yields its two bytes,
    // each 0 .. 255.
    auto hi = [&](unsigned k) { return (static_cast<std::uint16_t>(regs[k]) >> 8) & 0xFF; };
    auto lo = [&](unsigned k) { return static_cast<std::uint16_t>(regs[k]) & 0xFF; };

    v.date = std::to_string(regs[0]) + "-" + std::to_string(hi(1)) + "-" + std::to_string(lo(1));
    // Register 2 holds the hour and minute, and register 3 holds the second in its high byte and
    // the weekday in its low byte: 0x0905 and 0x0302 give "9:05:03".
    v.time = std::to_string(hi(2)) + ":" + PadTwoDigits(lo(2)) + ":" + PadTwoDigits(hi(3));
    const unsigned weekday = lo(3);
    // weekday is unsigned, so only values above 6 fall back to entry 0.
    v.weekday = weekday <= 6 ? WeekdayNames[weekday] : WeekdayNames[0];

    for (unsigned i = 0; i < 6; ++i) {
        const int raw = regs[4 + i];
        const bool temperature = i < 4;
        // Registers 4 .. 7 count as valid within -4000 .. 7500, and registers 8 and 9 within 0 ..
        // 1020. An invalid one shows "0.0" and gives the chart its no-value marker.
        const bool valid = temperature ? (raw >= -4000 && raw <= 7500) : (raw >= 0 && raw <= 1020);
        v.inputValid[i] = valid;
        v.inputText[i] = valid ? ScaledText(raw, 0.01) : "0.0";
        const float chart = valid ? static_cast<float>(raw * 0.01) : NoChartValue;
        if (temperature)
            v.chartTin[i] = chart;
        else
            v.chartAin[i - 4] = chart;
    }
    for (unsigned i = 0; i < 4; ++i) {
        v.outputText[i] = ScaledText(regs[10 + i], 0.01);
        v.chartOut[i] = static_cast<float>(regs[10 + i] * 0.01);
    }
    // Registers 14 .. 16 are tenths and go to the text only, not to the chart.
    for (unsigned i = 0; i < 3; ++i)
        v.outputText[4 + i] = ScaledText(regs[14 + i], 0.1);

    const auto inputs = static_cast<std::uint16_t>(regs[17]);
    for (unsigned i = 0; i < 8; ++i)
        v.digitalInputs[i] = (inputs >> i) & 1;
    const auto outputs = static_cast<std::uint16_t>(regs[18]);
    for (unsigned i = 0; i < 7; ++i)
        v.outputs[i] = v.chartRelays[i] = (outputs >> i) & 1;

    v.fanSpeed = std::to_string(regs[19]);
    v.manualMode = regs[20] == 0;
    v.chartTupd = static_cast<float>(regs[21] * 0.01);
    v.chartTupt = static_cast<float>(regs[22] * 0.01);

    v.stopCode = std::to_string(regs[23]);
    for (unsigned i = 0; i < 5; ++i)
        v.stopBoxes[i] = regs[23] == static_cast<int>(17 + i);
    const auto causes = static_cast<std::uint16_t>(regs[24]);
    for (unsigned i = 0; i < 8; ++i) {
        v.dinStops[i] = (causes >> i) & 1;
        v.ainStops[i] = (causes >> (8 + i)) & 1;
    }
    v.controlStatus = "Control Status: " + std::to_string(regs[25]);
    v.running = regs[26] != 0;
    v.debugVar = "Debug var: " + std::to_string(regs[27]) + " 0x" + HexAtLeastFour(regs[27]);
    return v;
}

VersionValues DecodeVersionBlock(std::int16_t reg248, std::int16_t reg249)
{
    VersionValues v;
    v.firmwareVersion = static_cast<std::uint16_t>(reg248);
    // Below 1000 the version is in hundredths, and from 1000 up in thousandths: 125 shows
    // "Version: 1.25", and 1250 shows "Version: 1.250".
    if (v.firmwareVersion < 1000)
        v.versionText = "Version: " + FixedText(v.firmwareVersion * 0.01, 2);
    else
        v.versionText = "Version: " + FixedText(v.firmwareVersion * 0.001, 3);
    v.serialText = "Serial No.: " + std::to_string(static_cast<std::uint16_t>(reg249));
    return v;
}

std::array<std::uint16_t, 4> ClockRegisters(int year, int month, int day, int hour, int minute, int second,
                                            int weekday)
{
    // Each later register packs two fields as first × 256 + second, with no range check: 9:05
    // gives 2309, which is 0x0905.
    return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month * 256 + day),
            static_cast<std::uint16_t>(hour * 256 + minute), static_cast<std::uint16_t>(second * 256 + weekday)};
}

} // namespace quorvel
