/*
 * Provides big-endian word access, hexadecimal conversion and log timestamps for frames and log
 * lines. The hex parsers report no error: text of odd length gets a leading zero and any non-hex
 * character counts as 0. WallNow uses the clock function stored by SetWallClock, or the system
 * clock when none is stored, and FormatDateTime turns the time into local-time text.
 */
#include "comm/ModbusHelpers.h"
#include "comm/testing/CommTestAccess.h"
#include "platform/core/Paths.h"

#include <cstdio>
#include <ctime>
#include <mutex>

void WriteWordBE(std::uint8_t* buffer, std::uint16_t pos, std::uint16_t value)
{
    buffer[pos] = static_cast<std::uint8_t>(value >> 8);
    buffer[pos + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

std::uint16_t ReadWordBE(const std::uint8_t* buffer, int pos)
{
    // buffer[pos] is promoted to int, so the sum cannot overflow before the cast; the bytes 0x12,
    // 0x34 give 4660 (0x1234).
    return static_cast<std::uint16_t>(buffer[pos] * 256 + buffer[pos + 1]);
}

std::uint16_t ReadNextWordBE(const std::uint8_t* buffer, int* pos)
{
    const std::uint16_t value = ReadWordBE(buffer, *pos);
    *pos += 2;
    return value;
}

std::uint32_t ReadLongBE(const std::uint8_t* buffer, std::uint16_t pos)
{
    return (static_cast<std::uint32_t>(buffer[pos]) << 24) | (static_cast<std::uint32_t>(buffer[pos + 1]) << 16) |
           (static_cast<std::uint32_t>(buffer[pos + 2]) << 8) | static_cast<std::uint32_t>(buffer[pos + 3]);
}

char NibbleToHexChar(std::uint8_t value, bool upper)
{
    value &= 0x0F;
    if (value < 10)
        return static_cast<char>('0' + value);
    // Value 11 gives 'A' + 1 = 'B', or 'b' when upper is false.
    return static_cast<char>((upper ? 'A' : 'a') + value - 10);
}

std::uint8_t HexCharToNibble(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    return 0;
}

std::string PadTwoDigits(const std::string& text)
{
    std::string padded = text;
    while (padded.size() < 2)
        padded.insert(padded.begin(), '0');
    // substr keeps only the first two characters, so "ABC" becomes "AB", and empty text becomes
    // "00".
    return padded.substr(0, 2);
}

std::string ByteToHexStr(std::uint8_t value)
{
    return {NibbleToHexChar(static_cast<std::uint8_t>(value >> 4), true), NibbleToHexChar(value, true)};
}

std::uint8_t HexStrToByte(const std::string& text)
{
    const std::string two = PadTwoDigits(text);
    return static_cast<std::uint8_t>(16 * HexCharToNibble(two[0]) + HexCharToNibble(two[1]));
}

int HexStrToBin(const std::string& text, std::uint8_t* buffer)
{
    // Text of odd length gets a leading '0': "ABC" becomes "0ABC" and yields the two bytes 0x0A
    // and 0xBC.
    const std::string padded = (text.size() % 2 != 0) ? "0" + text : text;
    const std::size_t count = padded.size() / 2;
    for (std::size_t i = 0; i < count; ++i)
        buffer[i] = HexStrToByte(padded.substr(2 * i, 2));
    return static_cast<int>(count);
}

std::vector<std::uint8_t> HexStrToBin(const std::string& text)
{
    // (size + 1) / 2 equals the byte count that HexStrToBin computes after padding; empty text
    // skips the call and returns an empty vector.
    std::vector<std::uint8_t> bytes((text.size() + 1) / 2);
    if (!bytes.empty())
        HexStrToBin(text, bytes.data());
    return bytes;
}

std::string BytesToHexStr(const std::uint8_t* data, std::uint16_t count)
{
    std::string text;
    // Each byte takes three characters: two digits and a trailing blank.
    text.reserve(3u * count);
    for (std::uint16_t i = 0; i < count; ++i) {
        text += NibbleToHexChar(static_cast<std::uint8_t>(data[i] >> 4), true);
        text += NibbleToHexChar(data[i], true);
        text += ' ';
    }
    return text;
}

std::string CurrentDateTimeStr()
{
    return comm::FormatDateTime(comm::WallNow());
}

namespace comm {

namespace {
std::mutex clockMutex;
WallClock& clockSlot()
{
    static WallClock clock;
    return clock;
}
} // namespace

void SetWallClock(WallClock clock)
{
    std::lock_guard lock(clockMutex);
    clockSlot() = std::move(clock);
}

std::chrono::system_clock::time_point WallNow()
{
    WallClock clock;
    {
        std::lock_guard lock(clockMutex);
        // The function is copied under the lock and called outside it, so a slow clock does not
        // hold clockMutex, and a clock that calls SetWallClock does not block on it.
        clock = clockSlot();
    }
    return clock ? clock() : std::chrono::system_clock::now();
}

std::string FormatDateTime(std::chrono::system_clock::time_point t)
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    time_t secs = static_cast<time_t>(ms / 1000);
    int milli = static_cast<int>(ms % 1000);
    // For times before the epoch, ms % 1000 is negative because division truncates toward zero:
    // -1500 ms gives secs -1 and milli -500, which are corrected to secs -2 and milli 500.
    if (milli < 0) {
        milli += 1000;
        --secs;
    }
    std::tm tm{};
    // localtime_r writes into the local tm rather than the shared static buffer that localtime
    // uses.
    localtime_r(&secs, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, milli);
    return text;
}

std::string ProgramFolder()
{
    // One answer for the whole program: the clients' log folder is the folder the
    // program's other files are found in, and a test can move both into a folder of its own.
    return platform::programFolder();
}

} // namespace comm
