#pragma once
// Byte, hexadecimal and timestamp helpers used to build frames and log lines, and by
// the programs to decode replies and format texts. Positions are byte offsets from the
// start of the buffer; the caller guarantees that the buffer holds the bytes touched.

#include "comm/ModbusCrc.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// High byte at pos, low byte after it.
void WriteWordBE(std::uint8_t* buffer, std::uint16_t pos, std::uint16_t value);
// buffer[pos] * 256 + buffer[pos + 1], unsigned.
std::uint16_t ReadWordBE(const std::uint8_t* buffer, int pos);
// ReadWordBE at *pos, then *pos += 2.
std::uint16_t ReadNextWordBE(const std::uint8_t* buffer, int* pos);
// Four bytes from pos, most significant first.
std::uint32_t ReadLongBE(const std::uint8_t* buffer, std::uint16_t pos);

// 0..9 -> '0'..'9'; 10..15 -> 'A'..'F' (upper) or 'a'..'f'. Only the low nibble is used.
char NibbleToHexChar(std::uint8_t value, bool upper);
// '0'..'9', 'A'..'F', 'a'..'f' -> value; any other character -> 0.
std::uint8_t HexCharToNibble(char c);
// "7" -> "07", "123" -> "12": zeros in front up to two characters, then the first two.
std::string PadTwoDigits(const std::string& text);
// Two upper-case hexadecimal digits.
std::string ByteToHexStr(std::uint8_t value);
// PadTwoDigits, then 16 * first digit + second digit (a non-digit counts as 0).
std::uint8_t HexStrToByte(const std::string& text);
// A '0' is put in front of text of odd length; each pair becomes one byte in buffer.
// Returns the number of bytes written: (text.size() + 1) / 2. buffer must hold that many.
int HexStrToBin(const std::string& text, std::uint8_t* buffer);
// The same into a vector of the right size.
std::vector<std::uint8_t> HexStrToBin(const std::string& text);
// Each byte as two upper-case hexadecimal digits followed by a blank.
std::string BytesToHexStr(const std::uint8_t* data, std::uint16_t count);
// Local date and time now as "yyyy-mm-dd hh:nn:ss.zzz " (trailing blank included).
std::string CurrentDateTimeStr();

namespace comm {

using WallClock = std::function<std::chrono::system_clock::time_point()>;
// The clock behind CurrentDateTimeStr and the daily log files; tests set a fake one.
// An empty function restores the system clock.
void SetWallClock(WallClock clock);
std::chrono::system_clock::time_point WallNow();
// "yyyy-mm-dd hh:nn:ss.zzz " for the local time of t.
std::string FormatDateTime(std::chrono::system_clock::time_point t);
// The folder of the running program file, with a trailing '/'.
std::string ProgramFolder();

} // namespace comm
