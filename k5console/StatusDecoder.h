#pragma once
// The K5 controller's live and status values turned into what the main window shows:
// IEEE single floats read from two registers with their validity classes, the display
// rules of those floats, the state-name tables and the texts of the status bar. The
// window's reply handlers (UZandrelPoll.cpp) put the results into its controls;
// keeping the rules here lets them be checked value by value without a window.

#include "platform/controls/Control.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zandrel {

// Validity classes of ReadFloatBE. Classes 0 and 1 are a value; 2 to 4 are none.
enum FloatClass : int {
    fcNormal = 0,        // exponent field 1 .. 254
    fcZero = 1,          // exponent field 0: zero or subnormal, read as 0.0
    fcPlusInfinity = 2,
    fcMinusInfinity = 3,
    fcNaN = 4,
};

// The IEEE single at byte offset `offset` of a reply, most significant byte first
// (the first register holds sign, exponent and the top of the fraction). Returns the
// number for class 0 and 0.0 for every other class, which goes to Class.
float ReadFloatBE(const std::uint8_t* reply, int offset, int& Class);

// The trend windows' marker for "no value"; a reading equal to it counts as none.
constexpr float NoValue = -1000.0f;

// True when the reading is a value: class 0 or 1 and not the no-value marker.
bool IsValue(float value, int Class);

// What a float edit shows: its text and font colour, and what the trend window gets.
struct FloatDisplay {
    std::string text;
    platform::Color color = platform::clRed;
    float chart = NoValue;
};

// The float rule: a value in green with one decimal (the edits are float edits of
// precision 1), no value as `noValueText` in red.
FloatDisplay FloatRule(float value, int Class, const char* noValueText = "0.0");
// An analog output: a value only within 0 .. 10.0001 (besides its class); outputs
// shown in percent (6 .. 8) are the reading x 10. The trend window gets what is shown.
FloatDisplay AnalogOutputRule(float value, int Class, bool percent);
// Pressure and air flow: a value in green as the whole number of value + 0.5 cut
// toward zero, no value as "0" in red.
FloatDisplay RoundedRule(float value, int Class);
// The reading cut toward zero, as a whole number (no validity test).
std::string TruncatedText(float value);

// Indexed state names; an index past a table shows TenHyphens.
extern const std::array<std::string, 7> RegulationStateNames;   // high byte of 407
extern const std::array<std::string, 4> RotorStateNames;        // low byte of 407
extern const std::array<std::string, 6> ControlStatusNames;     // high byte of 409
extern const std::array<std::string, 22> ControlStateNames;     // low byte of 408
inline const std::string TenHyphens = "----------";

template <std::size_t N>
const std::string& StateName(const std::array<std::string, N>& table, unsigned index)
{
    return index < N ? table[index] : TenHyphens;
}
// The control source of the high byte of 408 (a signed byte); none for a value not in
// the table, which leaves the edit as it was.
std::optional<std::string> ControlSourceName(std::int8_t value);

// The controller counts weekdays from Sunday = 1; 0 and above 7 show eight hyphens.
std::string WeekdayText(unsigned weekday);
// "2011-3-9" and "8:05:42" from the clock registers 256 .. 259.
std::string DateText(std::int16_t year, unsigned month, unsigned day);
std::string TimeText(unsigned hour, unsigned minute, unsigned second);

// A debug variable: "0x" and at least four upper-case hexadecimal digits of the
// register taken as a signed 32-bit number (-1 shows "0xFFFFFFFF").
std::string DiagnosticHexText(std::int16_t value);

// Status panel texts.
std::string VersionText(std::uint16_t firmwareVersion);   // "Version: 2.012"
std::string BoardNoText(std::uint16_t boardNo);           // "Board No.: 7"
std::string SeriesText(std::uint16_t series);             // "Series: 3"
// The firmware holds the extended parameter items (version modulo 100 at least 12).
bool ExtendedItemsSupported(std::uint16_t firmwareVersion);
// The firmware holds the series register 901 (version modulo 100 above 10).
bool SeriesSupported(std::uint16_t firmwareVersion);

} // namespace zandrel
