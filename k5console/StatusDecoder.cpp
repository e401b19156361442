/*
 * Turns raw reply bytes and register values into what the window shows. ReadFloatBE classifies a
 * four-byte float and returns a number only for normal values; IsValue combines that class with
 * the NoValue marker and gates each display rule. Each rule returns green text with a chart value,
 * or red text with NoValue for the chart. The name tables, control-source lookup and text helpers
 * format the state and status fields.
 */
#include "k5console/StatusDecoder.h"

#include "boardconsole/WeekdayNames.h"
#include "comm/ModbusHelpers.h"
#include "platform/core/Numbers.h"

#include <bit>
#include <cmath>

namespace zandrel {

float ReadFloatBE(const std::uint8_t* reply, int offset, int& Class)
{
    // The four bytes become one bit pattern whose exponent and fraction fields pick the class;
    // 0x7F800000 has exponent 0xFF and fraction 0, so it is plus infinity, while 0xFF800000 is
    // minus infinity.
    const std::uint32_t bits = ReadLongBE(reply, static_cast<std::uint16_t>(offset));
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    // Any fraction is ignored here, so subnormals also come back as 0.0 with class fcZero.
    if (exponent == 0) {
        Class = fcZero;
    } else if (exponent == 0xFF && fraction == 0) {
        Class = (bits >> 31) ? fcMinusInfinity : fcPlusInfinity;
    } else if (exponent == 0xFF) {
        Class = fcNaN;
    } else {
        Class = fcNormal;
        // The bits are reinterpreted unchanged; 0x3F800000 has exponent 127 and reads as 1.0f.
        return std::bit_cast<float>(bits);
    }
    // Zero, infinities and NaN all end here, so a caller always receives a finite number whatever
    // the class.
    return 0.0f;
}

bool IsValue(float value, int Class)
{
    // A zero-class reading is 0.0, which differs from NoValue, so it counts as a value.
    return (Class == fcNormal || Class == fcZero) && value != NoValue;
}

namespace {

FloatDisplay Green(std::string text, float chart)
{
    return {std::move(text), platform::clGreen, chart};
}

FloatDisplay Red(std::string text)
{
    return {std::move(text), platform::clRed, NoValue};
}

} // namespace

FloatDisplay FloatRule(float value, int Class, const char* noValueText)
{
    if (!IsValue(value, Class))
        return Red(noValueText);
    return Green(platform::FloatToStrF(value, 1), value);
}

FloatDisplay AnalogOutputRule(float value, int Class, bool percent)
{
    // The bound is compared in single precision, as the reading is.
    if (!IsValue(value, Class) || value < 0.0f || value > 10.0001f)
        return Red("0.0");
    // The chart gets the scaled number too; a reading of 7.5 shown in percent gives 75 for both
    // the text and the trend.
    const float shown = percent ? value * 10.0f : value;
    return Green(platform::FloatToStrF(shown, 1), shown);
}

FloatDisplay RoundedRule(float value, int Class)
{
    if (!IsValue(value, Class))
        return Red("0");
    // Through double, so that no reading (up to 3.4e38) leaves the range of the arithmetic.
    return Green(platform::FloatToStrF(std::trunc(static_cast<double>(value) + 0.5), 0), value);
}

std::string TruncatedText(float value)
{
    // Truncation goes toward zero, so -3.7 shows -3.
    return platform::FloatToStrF(std::trunc(static_cast<double>(value)), 0);
}

const std::array<std::string, 7> RegulationStateNames = {
    "RS_PASSIVE",   "RS_HEATING_0",   "RS_HEATING_100", "RS_HEATING_VAR",
    "RS_COOLING_0", "RS_COOLING_100", "RS_COOLING_VAR",
};

const std::array<std::string, 4> RotorStateNames = {"RT_PASSIVE", "RT_ACTIVE", "RT_STARTING", "RT_STOPPING"};

const std::array<std::string, 6> ControlStatusNames = {
    "CS_STOP",           "CS_ACTIVE_CONTROL", "CS_START_CONTROL", "CS_SOFT_START_CONTROL",
    "CS_STOP_CONTROL",   "CS_SOFT_STOP_CONTROL",
};

const std::array<std::string, 22> ControlStateNames = {
    "CS_PASSIVE",
    "CS_WAIT_T1",
    "CS_BEGIN_ROTOR_CONTROL",
    "CS_MAX_ROTOR_HEATER_CONTROL",
    "CS_MAX_ROTOR_COOLER_CONTROL",
    "CS_WATER_HEATER_CONTROL",
    "CS_MIN_WATER_HEATER_CONTROL",
    "CS_MAX_WATER_HEATER_CONTROL",
    "CS_END_WATER_HEATER_CONTROL",
    "CS_ELECTRIC_HEATER_CONTROL",
    "CS_MIN_ELECTRIC_HEATER_CONTROL",
    "CS_MAX_ELECTRIC_HEATER_CONTROL",
    "CS_END_ELECTRIC_HEATER_CONTROL",
    "CS_WATER_COOLER_CONTROL",
    "CS_MIN_WATER_COOLER_CONTROL",
    "CS_MAX_WATER_COOLER_CONTROL",
    "CS_END_WATER_COOLER_CONTROL",
    "CS_ELECTRIC_COOLER_CONTROL",
    "CS_MIN_ELECTRIC_COOLER_CONTROL",
    "CS_MAX_ELECTRIC_COOLER_CONTROL",
    "CS_END_ELECTRIC_COOLER_CONTROL",
    "CS_WAIT_FAN_STOP",
};

std::optional<std::string> ControlSourceName(std::int8_t value)
{
    switch (value) {
    case 0: return "RT_CONTROL";
    case 1: return "WC_CONTROL";
    case 2: return "EC_CONTROL";
    case -1: return "WH_CONTROL";
    case -2: return "EH_CONTROL";
    case 100: return "T1_CONTROL";
    case 101: return "FN_CONTROL";
    case 120: return "ID_CONTROL";
    default: return std::nullopt;
    }
}

std::string WeekdayText(unsigned weekday)
{
    if (weekday < 1 || weekday > 7)
        return "--------";
    // Sunday = 1 maps to index 0 of the shared names.
    return boardconsole::WeekdayNames[weekday - 1];
}

std::string DateText(std::int16_t year, unsigned month, unsigned day)
{
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

std::string TimeText(unsigned hour, unsigned minute, unsigned second)
{
    // The hour stays unpadded while minutes and seconds are padded to two digits.
    return std::to_string(hour) + ":" + PadTwoDigits(std::to_string(minute)) + ":" +
           PadTwoDigits(std::to_string(second));
}

std::string DiagnosticHexText(std::int16_t value)
{
    // Sign extension first: -1 becomes 0xFFFFFFFF, while 255 gives 0x00FF.
    return "0x" + platform::IntToHex(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), 4);
}

std::string VersionText(std::uint16_t firmwareVersion)
{
    // 2012 becomes 2.012, always with three decimals.
    return "Version: " + platform::FormatFloat("0.000", firmwareVersion * 0.001);
}

std::string BoardNoText(std::uint16_t boardNo)
{
    return "Board No.: " + std::to_string(boardNo);
}

std::string SeriesText(std::uint16_t series)
{
    return "Series: " + std::to_string(series);
}

bool ExtendedItemsSupported(std::uint16_t firmwareVersion)
{
    // 2012 % 100 = 12 passes and 2011 fails; SeriesSupported already passes at 11.
    return firmwareVersion % 100 >= 12;
}

bool SeriesSupported(std::uint16_t firmwareVersion)
{
    return firmwareVersion % 100 > 10;
}

} // namespace zandrel
