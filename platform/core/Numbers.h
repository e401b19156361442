#pragma once
// Number <-> text conversions as the operator sees them.
//
// The decimal separator comes from the user's locale (LC_NUMERIC) the first time it
// is needed; tests pin it with setDecimalSeparator(','). Parsing and formatting never
// touch the C library's global locale, so they are thread-safe apart from the setter.
//
// Two families:
//  - "try"/optional functions that report failure as an empty optional;
//  - StrToInt/StrToFloat that throw EConvertError with the text the operator sees
//    ("'abc' is not a valid integer value"), for handlers whose conversion error is
//    meant to end the handler and reach the application's error box.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- decimal separator ------------------------------------------------------------
char decimalSeparator();
void setDecimalSeparator(char separator);
// Reads LC_NUMERIC (or LC_ALL / LANG) of the process environment again; '.' if unknown.
void loadDecimalSeparatorFromLocale();

// --- formatting -------------------------------------------------------------------
// Shortest general format with up to `digits` significant digits (1..17), no
// exponent for magnitudes 1e-4 .. below 1e15, the locale's separator: 455 * 0.01 -> "4.55",
// 3.0 -> "3", -0.0 -> "0", 1e20 -> "1E20". NaN -> "NAN", infinities -> "INF"/"-INF".
std::string FloatToStr(double value, int digits = 15);
// Fixed notation with exactly `decimals` decimals (0..18), rounded half away from
// zero on the decimal value: FloatToStrF(3.05, 2) -> "3.05".
std::string FloatToStrF(double value, int decimals);
// Patterns of the form "0", "0.0", "0.00", "0.000", "#0.00" (integer part and count of
// decimals); anything else falls back to FloatToStr.
std::string FormatFloat(std::string_view pattern, double value);
std::string IntToStr(std::int64_t value);
// Upper-case hexadecimal, at least `digits` wide (zero-padded): IntToHex(0x1A, 4) -> "001A".
std::string IntToHex(std::uint64_t value, int digits);

// --- parsing ----------------------------------------------------------------------
// Decimal 32-bit integer: leading blanks allowed, optional sign, digits, nothing after
// (trailing blanks are refused as the VCL refuses them). Also "$1F"/"0x1F" hex.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::int32_t StrToInt(std::string_view text);               // throws EConvertError
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
// Decimal number with the locale's separator only (a wrong separator is refused, as
// the operator's locale says how numbers are written), optional exponent "E-3",
// leading/trailing blanks allowed.
std::optional<double> TryStrToFloat(std::string_view text);
double StrToFloat(std::string_view text);                   // throws EConvertError

// --- exact decimal scaler ---------------------------------------------------------
// The value of the decimal text times 10^power, truncated toward zero, computed from
// the digits themselves (never through binary floating point):
// ("0.7", 2) -> 70, ("1.13", 2) -> 113, ("-20.47", 2) -> -2047, ("1.239", 2) -> 123.
// Accepts what TryStrToFloat accepts in plain notation (blanks, sign, the locale's
// separator, no exponent). Empty, malformed or out of int64 range -> nullopt.
// A negative power drops integer digits (truncating toward zero as well).
std::optional<std::int64_t> ScaleDecimal(std::string_view text, int power);

} // namespace platform
