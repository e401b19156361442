/*
 * Gives the personalities a board clock kept as an offset from the PC's local time plus a weekday
 * shift, so it runs on between writes without storing a time of its own. install puts it on four
 * registers of a Simulator: a read hook recomputes them before each read, a write check rebuilds
 * the whole date from the running clock and the written words and refuses impossible dates, and a
 * write hook then sets the clock from the registers. Once installed, the clock's state is guarded
 * by the simulator's recursive mutex. The file also holds the shared option parsing: a strict
 * decimal parser and applyBoardOptions, which routes each key to a number table or a fallback.
 */
#include "sim/personalities/BoardSupport.h"

#include "sim/Simulator.h"

#include <charconv>
#include <ctime>
#include <mutex>

namespace sim {

namespace {

// Local wall-clock time as a count of seconds in a calendar without time zones, so
// that adding the board's offset and breaking it down again needs no DST rules.
long long localCalendarSeconds()
{
    // timegm reads the local broken-down time as if it were UTC, so 10:00 local becomes the
    // seconds of 10:00 in a calendar without zones; differences between two such values are plain
    // second counts with no DST step.
    const std::time_t t = std::time(nullptr);
    std::tm lt{};
    ::localtime_r(&t, &lt);
    return static_cast<long long>(::timegm(&lt));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m is 1-based; valid() tests the month before the day and && stops early, so the table index
    // stays in 0..11.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

std::uint16_t u16(int v) { return static_cast<std::uint16_t>(v); }

} // namespace

bool BoardClock::valid(const Fields& f) const
{
    // The weekday range follows FSunday: with sunday 1, values 1..7 pass and 0 fails.
    return f.year >= 1970 && f.year <= 2099 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
           f.day <= daysInMonth(f.year, f.month) && f.hour >= 0 && f.hour <= 23 && f.minute >= 0 &&
           f.minute <= 59 && f.second >= 0 && f.second <= 59 && f.weekday >= FSunday && f.weekday <= FSunday + 6;
}

std::array<std::uint16_t, 4> BoardClock::encode(const Fields& f)
{
    // Example: 2024-03-15 14:05:09 with weekday 5 gives {2024, 0x030F, 0x0E05, 0x0905}.
    return {u16(f.year), u16((f.month << 8) | f.day), u16((f.hour << 8) | f.minute), u16((f.second << 8) | f.weekday)};
}

BoardClock::Fields BoardClock::decode(const std::array<std::uint16_t, 4>& r)
{
    return {r[0], r[1] >> 8, r[1] & 0xFF, r[2] >> 8, r[2] & 0xFF, r[3] >> 8, r[3] & 0xFF};
}

BoardClock::Fields BoardClock::nowUnlocked() const
{
    // gmtime_r breaks the zone-free sum down again without applying any time zone, so the board
    // fields come out as written plus the time elapsed since.
    const std::time_t t = static_cast<std::time_t>(localCalendarSeconds() + FOffset);
    std::tm bt{};
    ::gmtime_r(&t, &bt);
    Fields f{bt.tm_year + 1900, bt.tm_mon + 1, bt.tm_mday, bt.tm_hour, bt.tm_min, bt.tm_sec, 0};
    // The written weekday moves on with the date by the stored shift; the double modulo keeps a
    // negative sum in 0..6. Example: sunday 1, shift -2, a Friday (tm_wday 5): (5 - 2) % 7 = 3, (3
    // + 7) % 7 = 3, plus 1 gives 4.
    f.weekday = ((bt.tm_wday + FWeekdayShift) % 7 + 7) % 7 + FSunday;
    return f;
}

void BoardClock::refresh(Simulator& sim) const
{
    const auto r = encode(nowUnlocked());
    sim.setRegisters(FFirst, std::span<const std::uint16_t>(r.data(), r.size()));
}

void BoardClock::install(Simulator& sim, std::uint16_t first)
{
    std::lock_guard lock(sim.mutex());
    FSim = &sim;
    FFirst = first;
    refresh(sim);
    // The lambdas capture this, so the BoardClock must outlive the simulator's hooks.
    sim.addReadHook(first, 4, [this](Simulator& s, const ReadEvent&) { refresh(s); });
    sim.addWriteCheck(first, 4, [this](Simulator& s, const WriteEvent& w) -> std::uint8_t {
        // Refreshing first means the fields a write does not cover come from the clock as it runs
        // now, not from the last read.
        refresh(s);
        auto regs = s.getRegisters(FFirst, 4);
        for (std::size_t i = 0; i < w.values.size(); ++i) {
            // A write may start before first or run past first + 3; only the words that land on
            // the clock's four registers are overlaid.
            const long at = static_cast<long>(w.address) + static_cast<long>(i) - FFirst;
            if (at >= 0 && at < 4)
                regs[static_cast<std::size_t>(at)] = w.values[i];
        }
        // 3 is the Modbus exception "illegal data value"; 0 lets the write through.
        return valid(decode({regs[0], regs[1], regs[2], regs[3]})) ? 0 : 3;
    });
    sim.addWriteHook(first, 4, [this](Simulator& s, const WriteEvent&) {
        const auto r = s.getRegisters(FFirst, 4);
        set(decode({r[0], r[1], r[2], r[3]}));
    });
}

bool BoardClock::set(const Fields& f)
{
    if (!valid(f))
        return false;
    // The simulator's mutex is taken only once installed; before install the empty unique_lock
    // holds nothing.
    std::unique_lock<std::recursive_mutex> lock;
    if (FSim)
        lock = std::unique_lock(FSim->mutex());
    std::tm bt{};
    bt.tm_year = f.year - 1900;
    bt.tm_mon = f.month - 1;
    bt.tm_mday = f.day;
    bt.tm_hour = f.hour;
    bt.tm_min = f.minute;
    bt.tm_sec = f.second;
    const long long board = static_cast<long long>(::timegm(&bt));   // also fills tm_wday
    // Example: writing a time one hour ahead of local time stores 3600.
    FOffset = board - localCalendarSeconds();
    // Counted from Sunday = 0: with sunday 1, weekday 3 written on a Thursday (tm_wday 4) gives a
    // shift of -2.
    FWeekdayShift = (f.weekday - FSunday) - bt.tm_wday;
    if (FSim)
        refresh(*FSim);
    return true;
}

BoardClock::Fields BoardClock::now() const
{
    std::unique_lock<std::recursive_mutex> lock;
    if (FSim)
        lock = std::unique_lock(FSim->mutex());
    return nowUnlocked();
}

std::array<std::uint16_t, 4> BoardClock::registers() const
{
    return encode(now());
}

long long BoardClock::offsetSeconds() const
{
    std::unique_lock<std::recursive_mutex> lock;
    if (FSim)
        lock = std::unique_lock(FSim->mutex());
    return FOffset;
}

std::function<void(Simulator&, const WriteEvent&)> calibrationHook(std::uint16_t lowFirst, std::uint16_t highFirst,
                                                                  std::uint16_t statusFirst, int n,
                                                                  std::uint16_t lowStatus, std::uint16_t highStatus)
{
    return [=](Simulator& s, const WriteEvent& w) {
        // Each written word at w.address + i is matched to its channel; words outside both limit
        // ranges change nothing. Example: lowFirst 100, highFirst 110, statusFirst 120, n 4: a
        // write to 112 sets 122 to highStatus.
        for (std::size_t i = 0; i < w.values.size(); ++i) {
            const int a = w.address + static_cast<int>(i);
            if (a >= lowFirst && a < lowFirst + n)
                s.setRegister(u16(statusFirst + a - lowFirst), lowStatus);
            else if (a >= highFirst && a < highFirst + n)
                s.setRegister(u16(statusFirst + a - highFirst), highStatus);
        }
    };
}

bool parseNumber(const std::string& text, long min, long max, long& out)
{
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    // from_chars refuses leading spaces, a '+' sign and empty text; p == e refuses trailing text
    // such as "12a".
    return ec == std::errc() && p == e && out >= min && out <= max;
}

bool applyBoardOptions(const BoardOptions& options, const std::string& kind, const std::vector<NumberOption>& numbers,
                       std::string* error, const OtherOption& other, const std::string& otherNames)
{
    for (const auto& [given, value] : options) {
        // "unit" is looked up under the key "address", while the messages below still name the key
        // as given.
        const std::string key = given == "unit" ? "address" : given;
        // ok stays empty while no table entry or other claims the key, and then holds whether the
        // value was good.
        std::optional<bool> ok;
        for (const NumberOption& n : numbers) {
            long v = 0;
            if (key == n.name) {
                ok = parseNumber(value, n.min, n.max, v);
                if (*ok)
                    n.store(v);
            }
        }
        // other is asked only about keys that no number option names.
        if (!ok && other)
            ok = other(key, value);
        if (!ok) {
            if (error) {
                std::string names;
                for (const NumberOption& n : numbers)
                    names += (names.empty() ? "" : ", ") + std::string(n.name);
                if (!otherNames.empty())
                    names += ", " + otherNames;
                *error = "unknown option for " + kind + ": " + given + " (" + names + ")";
            }
            return false;
        }
        if (!*ok) {
            if (error)
                *error = "bad value for " + given + ": " + value;
            return false;
        }
    }
    return true;
}

} // namespace sim
