#pragma once
// Byte, hexadecimal and timestamp helpers used to build frames and log lines, and by
// the programs to decode replies and format texts. Positions are byte offsets from the
// start of the buffer; the caller guarantees that the buffer holds the bytes touched.

#include "comm/CommExport.h"
#include "comm/ModbusCrc.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// High byte at pos, low byte after it.
CORVANE_API void WriteWordBE(std::uint8_t* buffer, std::uint16_t pos, std::uint16_t value);
// buffer[pos] * 256 + buffer[pos + 1], unsigned.
CORVANE_API std::uint16_t ReadWordBE(const std::uint8_t* buffer, int pos);
// ReadWordBE at *pos, then *pos += 2.
CORVANE_API std::uint16_t ReadNextWordBE(const std::uint8_t* buffer, int* pos);
// Four bytes from pos, most significant first.
CORVANE_API std::uint32_t ReadLongBE(const std::uint8_t* buffer, std::uint16_t pos);

// 0..9 -> '0'..'9'; 10..15 -> 'A'..'F' (upper) or 'a'..'f'. Only the low nibble is used.
CORVANE_API char NibbleToHexChar(std::uint8_t value, bool upper);
// '0'..'9', 'A'..'F', 'a'..'f' -> value; any other character -> 0.
CORVANE_API std::uint8_t HexCharToNibble(char c);
// "7" -> "07", "123" -> "12": zeros in front up to two characters, then the first two.
CORVANE_API std::string PadTwoDigits(const std::string& text);
// Two upper-case hexadecimal digits.
CORVANE_API std::string ByteToHexStr(std::uint8_t value);
// PadTwoDigits, then 16 * first digit + second digit (a non-digit counts as 0).
CORVANE_API std::uint8_t HexStrToByte(const std::string& text);
// A '0' is put in front of text of odd length; each pair becomes one byte in buffer.
// Returns the number of bytes written: (text.size() + 1) / 2. buffer must hold that many.
CORVANE_API int HexStrToBin(const std::string& text, std::uint8_t* buffer);
// The same into a vector of the right size.
CORVANE_API std::vector<std::uint8_t> HexStrToBin(const std::string& text);
// Each byte as two upper-case hexadecimal digits followed by a blank.
CORVANE_API std::string BytesToHexStr(const std::uint8_t* data, std::uint16_t count);
// Local date and time now as "yyyy-mm-dd hh:nn:ss.zzz " (trailing blank included).
CORVANE_API std::string CurrentDateTimeStr();

namespace comm {

// The clock behind CurrentDateTimeStr and the daily log files (tests put a fake one
// in its place, comm/testing/CommTestAccess.h).
CORVANE_API std::chrono::system_clock::time_point WallNow();
// "yyyy-mm-dd hh:nn:ss.zzz " for the local time of t.
CORVANE_API std::string FormatDateTime(std::chrono::system_clock::time_point t);
// The folder of the running program file, with a trailing '/'.
CORVANE_API std::string ProgramFolder();

} // namespace comm
