#pragma once
// What the controller personalities share: a board clock that runs on from where it
// was set, served as four registers, and the parsing of command-line numbers.

#include "sim/Personality.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class Simulator;
struct WriteEvent;

// A battery-backed board clock. It runs with the PC's local time plus an offset that
// a write sets, and keeps the weekday that was written even when it does not match
// the date (a board counts its weekday on by itself). On the wire it is four
// registers from `first`: year; month << 8 | day; hour << 8 | minute;
// second << 8 | weekday, where Sunday is `sunday` (0 on one board family, 1 on
// another) and Saturday is sunday + 6.
class BoardClock {
public:
    struct Fields {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0;
    };

    explicit BoardClock(int sunday) : FSunday(sunday) {}

    // Serves the clock at registers first .. first + 3 of sim (which must exist):
    // computed on every read; a write is checked against the calendar, with the
    // fields it does not cover taken from the running clock, and refused with
    // exception 3 when the result is no real date and time; otherwise it sets the clock.
    void install(Simulator& sim, std::uint16_t first);

    // Sets the clock; false (and nothing changes) for a date or time that does not exist.
    bool set(const Fields& f);
    // The clock now, and as its four registers.
    Fields now() const;
    std::array<std::uint16_t, 4> registers() const;
    // Seconds the clock runs ahead of the PC's local time.
    long long offsetSeconds() const;

    static std::array<std::uint16_t, 4> encode(const Fields& f);
    static Fields decode(const std::array<std::uint16_t, 4>& regs);
    bool valid(const Fields& f) const;

private:
    Fields nowUnlocked() const;
    void refresh(Simulator& sim) const;

    int FSunday;
    Simulator* FSim = nullptr;
    std::uint16_t FFirst = 0;
    long long FOffset = 0;       // board time - local time, seconds
    int FWeekdayShift = 0;       // written weekday - weekday of the written date (0 = Sunday)
};

// Calibration of n channels: a write to a channel's low limit (lowFirst + i) sets its
// status register (statusFirst + i) to `lowStatus`, a write to its high limit
// (highFirst + i) to `highStatus`. Install it over both limit ranges.
std::function<void(Simulator&, const WriteEvent&)> calibrationHook(std::uint16_t lowFirst,
                                                                         std::uint16_t highFirst,
                                                                         std::uint16_t statusFirst, int n,
                                                                         std::uint16_t lowStatus,
                                                                         std::uint16_t highStatus);

// A decimal number within [min, max], nothing else in the text.
bool parseNumber(const std::string& text, long min, long max, long& out);

// One numeric command-line option of a board kind: its name, range and where it goes.
struct NumberOption {
    const char* name;
    long min, max;
    std::function<void(long)> store;
};
// Options a kind reads besides its numbers: nullopt for a key it does not know,
// otherwise whether the value was good.
using OtherOption = std::function<std::optional<bool>(const std::string& key, const std::string& value)>;

// Applies "--set key=value" options (and "unit", which is "address") through the table,
// then through `other`. False with a message in *error for an unknown key or a bad value;
// `otherNames` lists what `other` takes, for that message.
bool applyBoardOptions(const BoardOptions& options, const std::string& kind, const std::vector<NumberOption>& numbers,
                       std::string* error, const OtherOption& other = {}, const std::string& otherNames = {});

} // namespace sim
