// The K5 status rules without a window: float classes and display rules at their
// edges, the state-name tables past their ends, and the status texts. What the window
// does with them is checked against the simulator in ZandrelSimTest.cpp.

#include "k5console/StatusDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zandrel;

namespace {

// Raw bits as sent big-endian, the class ReadFloatBE must report, and the value it must return.
struct FloatCase {
    std::uint32_t bits;
    int cls;
    float value;
};

} // namespace

TEST(ReadFloatBE, ClassesFromTheExponentField)
{
    // Every class other than normal returns 0.0; subnormals count as zero, and 0xFF800001 is NaN
    // despite its sign bit because the exponent is all ones and the mantissa nonzero.
    const FloatCase cases[] = {
        {0x41AA6666, fcNormal, 21.3f},
        {0xC0A66666, fcNormal, -5.2f},
        {0x00800000, fcNormal, std::numeric_limits<float>::min()},
        {0x7F7FFFFF, fcNormal, std::numeric_limits<float>::max()},
        {0x00000000, fcZero, 0.0f},
        {0x80000000, fcZero, 0.0f},
        {0x00000001, fcZero, 0.0f},    // smallest subnormal
        {0x807FFFFF, fcZero, 0.0f},    // largest negative subnormal
        {0x7F800000, fcPlusInfinity, 0.0f},
        {0xFF800000, fcMinusInfinity, 0.0f},
        {0x7FC00000, fcNaN, 0.0f},
        {0xFF800001, fcNaN, 0.0f},
    };
    for (const FloatCase& c : cases) {
        // Behind a function code and a byte count, as in a reply.
        const std::uint8_t reply[] = {3, 4, std::uint8_t(c.bits >> 24), std::uint8_t(c.bits >> 16),
                                      std::uint8_t(c.bits >> 8), std::uint8_t(c.bits)};
        int cls = -1;
        const float v = ReadFloatBE(reply, 2, cls);
        EXPECT_EQ(cls, c.cls) << std::hex << c.bits;
        EXPECT_EQ(v, c.value) << std::hex << c.bits;
        // EXPECT_EQ treats -0.0 as equal to 0.0, so the sign bit is checked separately for
        // 0x80000000.
        EXPECT_FALSE(std::signbit(v) && v == 0.0f) << "negative zero comes back as 0.0: " << std::hex << c.bits;
    }
}

TEST(FloatRules, ValueOrNoValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        int cls;
        const char* text;
        platform::Color color;
        float chart;
    };
    // One decimal in the text, while the chart keeps the full value (-0.04 shows 0.0 but charts
    // -0.04). Exactly -1000.0 means no value, shown red with NoValue, yet -999.9 passes;
    // infinities and NaN are treated the same as -1000.0.
    const Case cases[] = {
        {21.3f, fcNormal, "21.3", platform::clGreen, 21.3f},
        {5.12f, fcNormal, "5.1", platform::clGreen, 5.12f},
        {-0.04f, fcNormal, "0.0", platform::clGreen, -0.04f},
        {0.0f, fcZero, "0.0", platform::clGreen, 0.0f},
        {-1000.0f, fcNormal, "0.0", platform::clRed, NoValue},
        {-999.9f, fcNormal, "-999.9", platform::clGreen, -999.9f},
        {0.0f, fcPlusInfinity, "0.0", platform::clRed, NoValue},
        {0.0f, fcMinusInfinity, "0.0", platform::clRed, NoValue},
        {nan, fcNaN, "0.0", platform::clRed, NoValue},
    };
    for (const Case& c : cases) {
        const FloatDisplay d = FloatRule(c.value, c.cls);
        EXPECT_EQ(d.text, c.text) << c.value;
        EXPECT_EQ(d.color, c.color) << c.value;
        EXPECT_EQ(d.chart, c.chart) << c.value;
    }
    // The third argument replaces the text only when there is no value; 72.46 still shows 72.5.
    EXPECT_EQ(FloatRule(0.0f, fcNaN, "BAD VALUE").text, "BAD VALUE");
    EXPECT_EQ(FloatRule(72.46f, fcNormal, "BAD VALUE").text, "72.5");
}

TEST(FloatRules, AnalogOutputsValidFromZeroTo10_0001)
{
    struct Case {
        float value;
        bool percent;
        const char* text;
        float chart;
    };
    // Valid from 0 to 10.0001; percent multiplies by ten, so 5.5 gives 55.0 and 10.0 gives 100.0.
    // 10.0002 and -0.01 are already out.
    const Case cases[] = {
        {5.5f, false, "5.5", 5.5f},   {5.5f, true, "55.0", 55.0f},   {0.0f, true, "0.0", 0.0f},
        {10.0f, true, "100.0", 100.0f}, {10.0001f, false, "10.0", 10.0001f},
        {10.5f, false, "0.0", NoValue}, {10.0002f, false, "0.0", NoValue}, {-0.01f, true, "0.0", NoValue},
        {-1000.0f, false, "0.0", NoValue},
    };
    for (const Case& c : cases) {
        const FloatDisplay d = AnalogOutputRule(c.value, fcNormal, c.percent);
        EXPECT_EQ(d.text, c.text) << c.value;
        EXPECT_EQ(d.chart, c.chart) << c.value;
        EXPECT_EQ(d.color, c.chart == NoValue ? platform::clRed : platform::clGreen) << c.value;
    }
    EXPECT_EQ(AnalogOutputRule(0.0f, fcPlusInfinity, false).text, "0.0");
}

TEST(FloatRules, RoundedAndTruncatedWholeNumbers)
{
    // Adds 0.5 and cuts toward zero: 152.5 gives 153.0, hence 153; -0.3 gives 0.2, hence 0.
    EXPECT_EQ(RoundedRule(152.4f, fcNormal).text, "152");
    EXPECT_EQ(RoundedRule(152.5f, fcNormal).text, "153");
    EXPECT_EQ(RoundedRule(-3.7f, fcNormal).text, "-3");   // -3.2 cut toward zero
    EXPECT_EQ(RoundedRule(-0.3f, fcNormal).text, "0");
    // The largest float has no integer type to go through; its text is still whole.
    const std::string huge = RoundedRule(std::numeric_limits<float>::max(), fcNormal).text;
    // The largest float is about 3.4e38, 39 digits with no point or exponent.
    EXPECT_EQ(huge.size(), 39u);
    EXPECT_EQ(huge.find_first_not_of("0123456789"), std::string::npos) << huge;
    // NaN and -1000.0 both give "0", NaN in red.
    const FloatDisplay none = RoundedRule(0.0f, fcNaN);
    EXPECT_EQ(none.text, "0");
    EXPECT_EQ(none.color, platform::clRed);
    EXPECT_EQ(RoundedRule(-1000.0f, fcNormal).text, "0");

    // Cuts toward zero with no check for -1000.0, so -1000.0 shows as "-1000", and -0.5 as "0"
    // with no minus sign.
    EXPECT_EQ(TruncatedText(55.9f), "55");
    EXPECT_EQ(TruncatedText(-0.5f), "0");
    EXPECT_EQ(TruncatedText(-1000.0f), "-1000");
}

TEST(StateNames, TablesAndTheirEnds)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // Tables start at 0; the index just past the last name, and anything beyond it such as 255,
    // gives ten dashes. Weekdays run 1 = Sunday to 7 = Saturday, and other numbers give eight
    // dashes.
    const Case cases[] = {
        {StateName(RegulationStateNames, 0), "RS_PASSIVE"},
        {StateName(RegulationStateNames, 2), "RS_HEATING_100"},
        {StateName(RegulationStateNames, 6), "RS_COOLING_VAR"},
        {StateName(RegulationStateNames, 7), "----------"},
        {StateName(RotorStateNames, 3), "RT_STOPPING"},
        {StateName(RotorStateNames, 4), "----------"},
        {StateName(ControlStatusNames, 5), "CS_SOFT_STOP_CONTROL"},
        {StateName(ControlStatusNames, 6), "----------"},
        {StateName(ControlStateNames, 11), "CS_MAX_ELECTRIC_HEATER_CONTROL"},
        {StateName(ControlStateNames, 21), "CS_WAIT_FAN_STOP"},
        {StateName(ControlStateNames, 22), "----------"},
        {StateName(ControlStateNames, 255), "----------"},
        {WeekdayText(1), "Sunday"},
        {WeekdayText(7), "Saturday"},
        {WeekdayText(0), "--------"},
        {WeekdayText(8), "--------"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);

    const std::pair<std::int8_t, const char*> sources[] = {
        {0, "RT_CONTROL"},   {1, "WC_CONTROL"},   {2, "EC_CONTROL"},   {-1, "WH_CONTROL"},
        {-2, "EH_CONTROL"},  {100, "T1_CONTROL"}, {101, "FN_CONTROL"}, {120, "ID_CONTROL"},
    };
    for (const auto& [value, name] : sources)
        EXPECT_EQ(ControlSourceName(value), name) << int(value);
    // Codes outside the table give no name, including both ends of the int8 range.
    for (std::int8_t other : {std::int8_t(3), std::int8_t(50), std::int8_t(-3), std::int8_t(127), std::int8_t(-128)})
        EXPECT_EQ(ControlSourceName(other), std::nullopt) << int(other);
}

TEST(StatusTexts, ClockDebugAndVersion)
{
    // Dates are not padded and pass a negative year through; times pad minutes and seconds to two
    // digits, but not the hour.
    EXPECT_EQ(DateText(2011, 3, 9), "2011-3-9");
    EXPECT_EQ(DateText(-1, 12, 31), "-1-12-31");
    EXPECT_EQ(TimeText(8, 5, 42), "8:05:42");
    EXPECT_EQ(TimeText(23, 59, 0), "23:59:00");

    // 255 prints as four digits; negative values print as eight, their 32-bit two's complement.
    EXPECT_EQ(DiagnosticHexText(-1), "0xFFFFFFFF");
    EXPECT_EQ(DiagnosticHexText(255), "0x00FF");
    EXPECT_EQ(DiagnosticHexText(-32768), "0xFFFF8000");

    // Splits by 1000 with a three-digit fraction: 2012 gives 2.012 and 65535 gives 65.535.
    EXPECT_EQ(VersionText(2012), "Version: 2.012");
    EXPECT_EQ(VersionText(0), "Version: 0.000");
    EXPECT_EQ(VersionText(65535), "Version: 65.535");
    EXPECT_EQ(BoardNoText(65535), "Board No.: 65535");
    EXPECT_EQ(SeriesText(7), "Series: 7");

    struct Firmware {
        std::uint16_t version;
        bool series, extended;
    };
    // Series support holds from 2011 and extended items from 2012, but 2100 has neither while 2099
    // and 2112 have both, so neither is a single lower threshold.
    for (const Firmware& f : {Firmware{2010, false, false}, Firmware{2011, true, false}, Firmware{2012, true, true},
                              Firmware{2112, true, true}, Firmware{2099, true, true}, Firmware{2100, false, false}}) {
        EXPECT_EQ(SeriesSupported(f.version), f.series) << f.version;
        EXPECT_EQ(ExtendedItemsSupported(f.version), f.extended) << f.version;
    }
}
