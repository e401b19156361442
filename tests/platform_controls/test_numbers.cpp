// Number text: the exact decimal scaler, parsing and formatting with the locale's separator.
#include "platform/core/Numbers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace platform;

namespace {

// The decimal separator is shared state. The guard puts back '.' when it goes out of scope, even
// when an ASSERT leaves the test early. It always restores '.', not the separator that was set
// before it.
struct SeparatorGuard {
    explicit SeparatorGuard(char sep) { setDecimalSeparator(sep); }
    ~SeparatorGuard() { setDecimalSeparator('.'); }
};

// "-20.47" for -2047, "0.07" for 7, with the given separator.
std::string hundredths(int n, char sep) {
    // The sign is written once and the digits come from the magnitude. For -2047 this gives "-" +
    // "20" + sep + "4" + "7", and for 7 it gives "0" + sep + "07". Negating -32768 still fits in
    // an int.
    std::string s = n < 0 ? "-" : "";
    int a = n < 0 ? -n : n;
    s += std::to_string(a / 100);
    s += sep;
    s += static_cast<char>('0' + (a / 10) % 10);
    s += static_cast<char>('0' + a % 10);
    return s;
}

// The loop checks each n from -32768 to 32767 under both separators, at two scales.
TEST(ScaleDecimal, EveryHundredthOfTheSignedRegisterRange) {
    for (char sep : {'.', ','}) {
        SeparatorGuard guard(sep);
        for (int n = -32768; n <= 32767; ++n) {
            const std::string text = hundredths(n, sep);
            ASSERT_EQ(ScaleDecimal(text, 2), n) << text;
            // The same value at scale 10 is truncated toward zero.
            ASSERT_EQ(ScaleDecimal(text, 1), n / 10) << text;
        }
    }
}

TEST(ScaleDecimal, ValuesThatBinaryFloatingPointGetsWrong) {
    SeparatorGuard guard('.');
    struct Case { const char* text; int power; long long expected; };
    // These decimals have no exact binary form, so multiplying a double and truncating could land
    // one unit low. Surplus digits are cut, not rounded: "1.239" at power 2 gives 123. A negative
    // power divides: "129" at -1 gives 12. The last case is exactly the long long maximum.
    const Case cases[] = {
        {"0.7", 2, 70},      {"1.13", 2, 113},     {"-20.47", 2, 2047 * -1}, {"4.35", 2, 435},
        {"1.239", 2, 123},   {"-1.239", 2, -123},  {"0.29", 2, 29},          {"2.3", 1, 23},
        {"-0.05", 1, 0},     {"327.67", 2, 32767}, {"5", 2, 500},            {"5.", 2, 500},
        {".5", 2, 50},       {"  12.5", 1, 125},   {"12.5  ", 1, 125},       {"+3.3", 1, 33},
        {"007.10", 2, 710},  {"123", 0, 123},      {"129", -1, 12},          {"-129", -1, -12},
        {"9223372036854775807", 0, 9223372036854775807LL},
    };
    for (const auto& c : cases) EXPECT_EQ(ScaleDecimal(c.text, c.power), c.expected) << c.text;
}

TEST(ScaleDecimal, MalformedTextsAreRefused) {
    SeparatorGuard guard('.');
    // Exponents, hex prefixes, inner blanks, a second sign or separator, and values past the long
    // long range are all refused. 9223372036854775808 is one more than the maximum.
    for (const char* text : {"", " ", "-", "+", ".", "-.", "1.2.3", "1,5", "abc", "1e2", "12a", "--1", "1-",
                             "0x10", "1 2", "1. 5", "\t", "9223372036854775808", "99999999999999999999.9"}) {
        EXPECT_FALSE(ScaleDecimal(text, 2).has_value()) << '"' << text << '"';
    }
    SeparatorGuard comma(',');
    // Once ',' is the separator, '.' is refused rather than accepted as well.
    EXPECT_FALSE(ScaleDecimal("1.5", 2).has_value());   // the wrong separator for this locale
    EXPECT_EQ(ScaleDecimal("1,5", 2), 150);
}

TEST(FloatText, ShortestGeneralFormatWithFifteenDigits) {
    SeparatorGuard guard('.');
    struct Case { double value; const char* text; };
    // Fifteen significant digits turn 0.1 + 0.2 into "0.3" and 2/3 into 0.666666666666667. E
    // notation starts at 1e15 and below 0.0001, so 0.0001 stays fixed while 0.00001 becomes
    // "1E-5". Negative zero prints without a sign.
    const Case cases[] = {
        {455 * 0.01, "4.55"}, {0.1 + 0.2, "0.3"}, {-2047 * 0.01, "-20.47"}, {3.0, "3"},
        {-0.0, "0"}, {0.0, "0"}, {100, "100"}, {123456789012345.0, "123456789012345"},
        {1e15, "1E15"}, {0.0001, "0.0001"}, {0.00001, "1E-5"}, {1.5e-7, "1.5E-7"},
        {2.0 / 3.0, "0.666666666666667"}, {-32768 * 0.1, "-3276.8"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
    SeparatorGuard comma(',');
    EXPECT_EQ(FloatToStr(455 * 0.01), "4,55");
    EXPECT_EQ(FloatToStrF(3.05, 2), "3,05");
}

TEST(FloatText, FixedFormatsRoundTheDecimalValueHalfAwayFromZero) {
    SeparatorGuard guard('.');
    EXPECT_EQ(FloatToStrF(3.05, 2), "3.05");
    // The double for 2.675 lies slightly below 2.675, so rounding the raw binary value would give
    // 2.67. The expected "2.68" shows that rounding works on the decimal value, half away from
    // zero: -2.675 gives -2.68 and 2.5 gives 3.
    EXPECT_EQ(FormatFloat("0.00", 2.675), "2.68");
    EXPECT_EQ(FormatFloat("0.00", -2.675), "-2.68");
    EXPECT_EQ(FormatFloat("0.000", 1.0005), "1.001");
    EXPECT_EQ(FormatFloat("0.0", 9.96), "10.0");
    // A negative value that rounds to zero is printed without a minus sign.
    EXPECT_EQ(FormatFloat("0.000", -0.0004), "0.000");
    EXPECT_EQ(FormatFloat("0", 2.5), "3");
    EXPECT_EQ(FormatFloat("#0.00", 0.5), "0.50");
    EXPECT_EQ(FloatToStrF(1234567.891, 1), "1234567.9");
    EXPECT_EQ(FloatToStrF(0.004, 2), "0.00");

    // Every branch of the rounding: below the last decimal, a carry into a new leading
    // digit, a carry out of an all-fraction value, more digits than the double holds.
    struct Case { double value; int decimals; const char* text; };
    // 1e20 keeps all 21 integer digits, 18 decimals pad 12.5 with zeros, and a negative decimal
    // count gives no fraction at all.
    const Case cases[] = {
        {1e-10, 2, "0.00"}, {-1e-10, 2, "0.00"}, {0.006, 2, "0.01"}, {-0.006, 2, "-0.01"},
        {0.0006, 3, "0.001"}, {0.95, 0, "1"}, {0.4, 0, "0"}, {999.996, 2, "1000.00"},
        {99.5, 0, "100"}, {0.05, 1, "0.1"}, {1e20, 2, "100000000000000000000.00"},
        {12.5, 18, "12.500000000000000000"}, {7.0, -3, "7"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStrF(c.value, c.decimals), c.text) << c.value << ' ' << c.decimals;
}

TEST(IntegerText, HexAndParse) {
    // The digit count is a minimum width: 0x1A is padded to "001A", and 0x12345 widens to five
    // digits.
    EXPECT_EQ(IntToHex(0x1A, 4), "001A");
    EXPECT_EQ(IntToHex(0xBEEF, 4), "BEEF");
    EXPECT_EQ(IntToHex(0xFFFFFFFFu, 8), "FFFFFFFF");
    EXPECT_EQ(IntToHex(0x12345, 4), "12345");
    EXPECT_EQ(IntToStr(-42), "-42");

    struct Case { const char* text; std::optional<int> value; };
    // Leading blanks are accepted but trailing ones are not. The '$' and "0x" prefixes read hex.
    // Exactly the 32-bit range is accepted, and one past either end gives nullopt.
    const Case cases[] = {
        {"42", 42}, {"  42", 42}, {"+7", 7}, {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX},
        {"$FF", 255}, {"0x10", 16}, {"42 ", std::nullopt}, {"", std::nullopt}, {" ", std::nullopt},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"4 2", std::nullopt},
        {"1.0", std::nullopt}, {"abc", std::nullopt}, {"-", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TryStrToInt(c.text), c.value) << '"' << c.text << '"';
    // StrToIntDef returns the default on bad text, while StrToInt throws EConvertError with the
    // text quoted in the message.
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    try {
        StrToInt("abc");
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(FloatParse, OnlyTheLocaleSeparator) {
    SeparatorGuard guard(',');
    // Blanks on both sides and an exponent are accepted. A bare separator, a missing exponent
    // value, or an exponent that overflows ("1E99999") is refused.
    EXPECT_EQ(TryStrToFloat("1,5"), 1.5);
    EXPECT_EQ(TryStrToFloat(" -0,25 "), -0.25);
    EXPECT_EQ(TryStrToFloat("2E3"), 2000.0);
    EXPECT_FALSE(TryStrToFloat("1.5"));
    EXPECT_FALSE(TryStrToFloat(""));
    EXPECT_FALSE(TryStrToFloat(","));
    EXPECT_FALSE(TryStrToFloat("1E"));
    EXPECT_FALSE(TryStrToFloat("1E99999"));
    EXPECT_THROW(StrToFloat("x"), EConvertError);
}

TEST(DecimalSeparator, FollowsTheEnvironmentsNumericLocale) {
    ::setenv("LC_ALL", "C", 1);
    // The separator is reloaded from the locale named by LC_ALL just above. The end of the test
    // clears LC_ALL and resets '.', so later tests see the default.
    loadDecimalSeparatorFromLocale();
    EXPECT_EQ(decimalSeparator(), '.');
    ::setenv("LC_ALL", "no_SUCH.locale", 1);    // unknown: falls back to '.'
    loadDecimalSeparatorFromLocale();
    EXPECT_EQ(decimalSeparator(), '.');
    ::unsetenv("LC_ALL");
    setDecimalSeparator('.');
}

} // namespace
