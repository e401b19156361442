#pragma once
// The J7 board's live block (registers 0 .. 27) and the version block (248, 249)
// turned into what the main window shows, as plain data. The form copies the
// result into its controls; keeping the arithmetic here lets it be checked
// register by register without a window.

#include "boardconsole/WeekdayNames.h"

#include <array>
#include <cstdint>
#include <string>

namespace quorvel {

// Signed 16-bit big-endian value at byte offset `offset` of a reply; register k of
// a read reply is ReadSignedWordBE(reply, 2 + 2k).
std::int16_t ReadSignedWordBE(const std::uint8_t* reply, unsigned offset);

// "Sunday" .. "Saturday" at 0 .. 6, the J7 board's weekday numbering.
using boardconsole::WeekdayNames;

// The chart's "no value" marker.
constexpr float NoChartValue = -5000.0f;

// Number of live registers and the first register of the version block.
constexpr unsigned LiveRegisterCount = 28;

struct LiveValues {
    std::string date;      // "2024-3-7"
    std::string time;      // "9:05:03"
    std::string weekday;   // WeekdayNames entry, "Sunday" when out of range
    std::array<std::string, 6> inputText;   // IN1 .. IN6
    std::array<bool, 6> inputValid{};
    std::array<std::string, 7> outputText;  // OUT1 .. OUT7
    std::array<bool, 8> digitalInputs{};    // register 17, bits 0 .. 7
    std::array<bool, 7> outputs{};          // register 18, bits 0 .. 6
    std::string fanSpeed;
    bool manualMode = false;                // register 20 == 0
    std::string stopCode;
    std::array<bool, 5> stopBoxes{};        // stop codes 17 .. 21
    std::array<bool, 8> dinStops{};         // register 24, bits 0 .. 7
    std::array<bool, 8> ainStops{};         // register 24, bits 8 .. 15
    std::string controlStatus;              // status panel 0
    std::string debugVar;                   // status panel 1
    bool running = false;                   // register 26 != 0

    // What the chart plots.
    std::array<float, 4> chartTin{};
    float chartTupd = 0, chartTupt = 0;
    std::array<float, 2> chartAin{};
    std::array<float, 4> chartOut{};
    std::array<bool, 7> chartRelays{};
};

// regs holds registers 0 .. 27 as signed values.
LiveValues DecodeLiveBlock(const std::array<std::int16_t, LiveRegisterCount>& regs);

struct VersionValues {
    std::uint16_t firmwareVersion = 0;
    std::string versionText;    // status panel 3
    std::string serialText;     // status panel 2
};
VersionValues DecodeVersionBlock(std::int16_t reg248, std::int16_t reg249);

// Decimal text of a scaled register: the shortest general form with up to 15
// significant digits of the product, so 2155 * 0.01 shows as 21.55.
std::string ScaledText(int value, double scale);
// Fixed notation with the given number of decimals.
std::string FixedText(double value, int decimals);
// Two digits with a leading zero below 10.
std::string PadTwoDigits(int value);

// Board clock registers 0 .. 3 for a local date and time; weekday 0 = Sunday.
std::array<std::uint16_t, 4> ClockRegisters(int year, int month, int day, int hour, int minute, int second,
                                            int weekday);

} // namespace quorvel
