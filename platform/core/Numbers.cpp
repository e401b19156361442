/*
 * Converts between numbers and text using a process-wide decimal separator, which is read from the
 * environment's LC_NUMERIC on first use and cached in an atomic. Formatting goes through
 * decimalDigits, which takes the digits and exponent from printf's %e. The result is then either
 * laid out in general notation (FloatToStr) or rounded to a fixed count of decimals in roundFixed
 * (FloatToStrF, FormatFloat). Parsing checks the text character by character. It either builds the
 * integer itself or rewrites the text into C notation for strtod_l with a "C" locale object, so
 * the global locale is never consulted. ScaleDecimal moves the decimal point within the digit
 * string and accumulates an int64 with an overflow check.
 */
#include "platform/core/Numbers.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace platform {

namespace {

std::atomic<char> gSeparator{0};   // 0 = not read yet

char localeSeparator() {
    // An empty locale name takes the numeric category from the environment (LC_ALL, LC_NUMERIC,
    // LANG) without changing the global locale.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    // Only a one-byte radix is used; anything longer or empty falls back to '.'.
    char sep = (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') ? radix[0] : '.';
    // radix points into loc's data, so the character is copied out before freelocale.
    freelocale(loc);
    return sep;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s, bool leading, bool trailing) {
    while (leading && !s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (trailing && !s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Decimal digits of |value| rounded to `digits` significant digits, with the decimal
// exponent of the first digit: 455 -> ("455000...", 2).
void decimalDigits(double value, int digits, std::string& mantissa, int& exponent) {
    char buf[64];
    // %e with digits-1 decimals gives exactly `digits` significant digits, rounded by printf. For
    // example, 0.995 with 15 digits prints "9.95000000000000e-01", which gives mantissa
    // "995000000000000" and exponent -1.
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
    // buf = "d.ddddde+XX"
    mantissa.clear();
    const char* p = buf;
    for (; *p != 'e' && *p != '\0'; ++p)
        if (*p >= '0' && *p <= '9') mantissa.push_back(*p);
    exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
}

// Integer and fraction digits of a number in fixed notation.
struct FixedDigits {
    std::string intPart;
    std::string fracPart;
};

// Rounds the decimal digit string (value = 0.d1d2d3... * 10^(exponent+1)) so that it
// keeps `decimals` digits after the point, half away from zero.
// The parts are built as new strings rather than assigned into caller's strings: GCC 12
// at -O3 reports a false -Wrestrict on assigning a literal into a string it cannot
// prove is distinct from its source.
FixedDigits roundFixed(std::string mantissa, int exponent, int decimals) {
    const std::size_t fracLength = static_cast<std::size_t>(decimals);
    // Position (count of digits) that stays: integer digits = exponent + 1.
    int keep = exponent + 1 + decimals;
    // Every kept position lies more than one place left of the first digit. For example, 0.0004
    // with 2 decimals has exponent -4 and keep -1, so the result is 0.00.
    if (keep < 0) return {std::string(1, '0'), std::string(fracLength, '0')};
    bool roundUp = false;
    if (keep < static_cast<int>(mantissa.size())) roundUp = mantissa[static_cast<std::size_t>(keep)] >= '5';
    // Cuts to keep digits, or pads with zeros when the value has fewer digits than the places
    // asked for.
    mantissa.resize(static_cast<std::size_t>(keep), '0');
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            char& d = mantissa[static_cast<std::size_t>(i)];
            if (d == '9') {
                d = '0';
            } else {
                ++d;
                break;
            }
        }
        // The carry ran off the left end. For example, 0.006 with 2 decimals has keep 0; '6'
        // rounds the empty string up to "1" with exponent -2, giving 0.01.
        if (i < 0) {
            mantissa.insert(mantissa.begin(), '1');
            ++exponent;
        }
    }
    int intDigits = exponent + 1;
    // For a value below 1, the fraction gets -intDigits leading zeros: exponent -2 with mantissa
    // "1" gives frac "0" + "1" = "01".
    if (intDigits <= 0) {
        std::string frac(static_cast<std::size_t>(-intDigits), '0');
        frac += mantissa;
        frac.resize(fracLength, '0');
        return {std::string(1, '0'), std::move(frac)};
    }
    const std::size_t intLength = static_cast<std::size_t>(intDigits);
    // Digits from index intLength onward form the fraction; if there are none, frac starts empty
    // and is padded.
    std::string frac(mantissa, intLength);
    frac.resize(fracLength, '0');
    mantissa.resize(intLength);
    // Keep one digit of an all-zero integer part.
    std::size_t nz = mantissa.find_first_not_of('0');
    mantissa.erase(0, nz == std::string::npos ? intLength - 1 : nz);
    return {std::move(mantissa), std::move(frac)};
}

std::string specialText(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::optional<std::int64_t> parseHex(std::string_view s) {
    if (s.empty() || s.size() > 16) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
    }
    return static_cast<std::int64_t>(v);
}

} // namespace

char decimalSeparator() {
    char sep = gSeparator.load();
    if (sep == 0) {
        sep = localeSeparator();
        gSeparator.store(sep);
    }
    return sep;
}

void setDecimalSeparator(char separator) { gSeparator.store(separator); }

void loadDecimalSeparatorFromLocale() { gSeparator.store(localeSeparator()); }

std::string FloatToStr(double value, int digits) {
    if (!std::isfinite(value)) return specialText(value);
    if (digits < 1) digits = 1;
    if (digits > 17) digits = 17;
    // Both 0 and -0.0 compare equal to 0, so neither gets a sign.
    if (value == 0) return "0";
    std::string mantissa;
    int exponent = 0;
    decimalDigits(value, digits, mantissa, exponent);
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    std::string out = value < 0 ? "-" : "";
    const char sep = decimalSeparator();
    // Exponent form is used when the integer part would need more digits than requested or the
    // value is below 1e-4. With 15 digits, 1e20 gives "1E20" and 0.00001 (exponent -5) gives
    // "1E-5".
    if (exponent >= digits || exponent < -4) {
        out += mantissa[0];
        if (mantissa.size() > 1) {
            out += sep;
            out += mantissa.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    // For 0.0123, exponent -2 gives "0" + separator + one zero + "123".
    if (exponent < 0) {
        out += '0';
        out += sep;
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += mantissa;
        return out;
    }
    std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
    // A mantissa shorter than the integer part is padded: 1200 gives "12" + "00".
    if (mantissa.size() <= intDigits) {
        out += mantissa;
        out.append(intDigits - mantissa.size(), '0');
    } else {
        out += mantissa.substr(0, intDigits);
        out += sep;
        out += mantissa.substr(intDigits);
    }
    return out;
}

std::string FloatToStrF(double value, int decimals) {
    if (!std::isfinite(value)) return specialText(value);
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    // Starts as 0 with all-zero decimals, which is the result for value 0.
    FixedDigits fixed{std::string(1, '0'), std::string(static_cast<std::size_t>(decimals), '0')};
    if (value != 0) {
        std::string mantissa;
        int exponent = 0;
        // Rounding works on the 15-digit decimal form that printf produces. So 3.05 yields
        // "305..." although its binary value lies slightly below 3.05.
        decimalDigits(value, 15, mantissa, exponent);
        fixed = roundFixed(std::move(mantissa), exponent, decimals);
    }
    const std::string& intPart = fixed.intPart;
    const std::string& fracPart = fixed.fracPart;
    // A negative value that rounds to all zeros prints without a sign: -0.001 with 2 decimals
    // gives "0.00".
    bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    std::string out = (value < 0 && !zero) ? "-" : "";
    out += intPart;
    if (decimals > 0) {
        out += decimalSeparator();
        out += fracPart;
    }
    return out;
}

std::string FormatFloat(std::string_view pattern, double value) {
    // "#0.00", "0.000", "0": the number of zeros after the point gives the decimals.
    bool ok = !pattern.empty();
    std::size_t dot = pattern.find('.');
    std::string_view intPat = pattern.substr(0, dot);
    std::string_view fracPat = dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
    // The integer part may mix '#' and '0', and the fraction may hold only '0'. "#0.00" gives 2
    // decimals and "0." gives 0 decimals; ".00" has an empty integer part and falls back to
    // FloatToStr.
    for (char c : intPat) ok = ok && (c == '0' || c == '#');
    for (char c : fracPat) ok = ok && c == '0';
    if (!ok || intPat.empty()) return FloatToStr(value);
    return FloatToStrF(value, static_cast<int>(fracPat.size()));
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string IntToHex(std::uint64_t value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The do/while emits at least one digit, so 0 gives "0" before padding.
    do {
        out.insert(out.begin(), hex[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    while (static_cast<int>(out.size()) < digits) out.insert(out.begin(), '0');
    return out;
}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    std::string_view s = trimBlanks(text, true, false);
    bool negative = false;
    // The sign comes before a '$' or "0x" prefix as well as before decimal digits.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t v = 0;
    if (!s.empty() && s.front() == '$') {
        auto h = parseHex(s.substr(1));
        if (!h || *h > 0xFFFFFFFFLL) return std::nullopt;
        // The hex text is taken as a 32-bit pattern: "$FFFFFFFF" becomes -1, and a leading '-'
        // then negates it, so "-$FFFFFFFF" gives 1.
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(*h));   // wraps as 32-bit
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        auto h = parseHex(s.substr(2));
        if (!h || *h > 0xFFFFFFFFLL) return std::nullopt;
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(*h));
    } else {
        // An empty text, or one holding only blanks and a sign, is refused.
        if (s.empty()) return std::nullopt;
        for (char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
            // Stops past 2147483648, the magnitude of INT32_MIN, so v cannot overflow. The range
            // check below then rejects that value when the sign is positive.
            if (v > 2147483648LL) return std::nullopt;
        }
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::int32_t StrToInt(std::string_view text) {
    if (auto v = TryStrToInt(text)) return *v;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
    auto v = TryStrToInt(text);
    return v ? *v : fallback;
}

std::optional<double> TryStrToFloat(std::string_view text) {
    std::string_view s = trimBlanks(text, true, true);
    const char sep = decimalSeparator();
    std::string c;   // in C notation for strtod
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) c += s[i++];
    int digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { c += s[i++]; ++digits; }
    if (i < s.size() && s[i] == sep) {
        c += '.';
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { c += s[i++]; ++digits; }
    }
    // At least one digit is needed on either side of the separator: ".5" and "5." pass, but the
    // separator alone fails.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) c += s[i++];
        int expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { c += s[i++]; ++expDigits; }
        // The exponent needs one to four digits, so "1E" and "1E12345" are refused.
        if (expDigits == 0 || expDigits > 4) return std::nullopt;
    }
    // Anything left over makes the text invalid, such as a '.' when the separator is ','.
    if (i != s.size()) return std::nullopt;
    // strtod reads '.' whatever the C locale is only in the "C" locale; the program
    // never calls setlocale for LC_NUMERIC, but be safe and use a C locale object.
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    double v = strtod_l(c.c_str(), &end, cLocale);
    // Results that overflow to infinity, such as "1E400", are refused.
    if (end == nullptr || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

double StrToFloat(std::string_view text) {
    if (auto v = TryStrToFloat(text)) return *v;
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

std::optional<std::int64_t> ScaleDecimal(std::string_view text, int power) {
    std::string_view s = trimBlanks(text, true, true);
    if (power > 18 || power < -18) return std::nullopt;
    const char sep = decimalSeparator();
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::string intDigits, fracDigits;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') intDigits += s[i++];
    if (i < s.size() && s[i] == sep) {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') fracDigits += s[i++];
    }
    // Trailing text or a text with no digits is refused; "-.5" is accepted.
    if (i != s.size() || (intDigits.empty() && fracDigits.empty())) return std::nullopt;
    // Digits of the scaled integer part: the integer digits followed by `power`
    // fraction digits (padded with zeros), or minus -power digits when negative.
    std::string all = intDigits;
    // ("1.239", 2): the fraction "239" is cut to "23", so all = "123". ("1.5", 3): "5" is padded
    // to "500", so all = "1500".
    if (power >= 0) {
        std::string frac = fracDigits;
        frac.resize(static_cast<std::size_t>(power), '0');
        all += frac;
    } else {
        std::size_t drop = static_cast<std::size_t>(-power);
        // ("1234.5", -2) keeps "12"; ("5", -2) leaves no digits, and the result is 0.
        all = all.size() > drop ? all.substr(0, all.size() - drop) : std::string{};
    }
    std::uint64_t v = 0;
    // The negative limit is one larger, so -9223372036854775808 still fits.
    const std::uint64_t limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (char c : all) {
        std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // This is v*10+d <= limit rearranged so that nothing overflows; it fails exactly when the
        // next digit would pass the limit.
        if (v > (limit - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    if (negative) {
        // 2^63 cannot be negated as an int64, so it maps straight to the minimum.
        if (v == 9223372036854775808ULL) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(v);
    }
    return static_cast<std::int64_t>(v);
}

} // namespace platform
