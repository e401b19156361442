#pragma once
// The J7 ventilation controller board: live block (clock, inputs, outputs, state),
// settings, week schedule, calibration and parameter registers, its own address in
// register 208 (changed through unit 254), version and serial number in 248 and 249.

#include "sim/Personality.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace sim {

struct J7Options {
    std::uint8_t address = 1;        // unit id it answers besides 254; register 208
    std::uint16_t version = 312;     // register 248: < 1000 shows as x.xx, >= 1000 as x.xxx
    std::uint16_t serial = 10452;    // register 249
    std::uint16_t boardType = 0;     // 0: plain, 1: with temperature correction (registers 260..263)
};

class J7Board : public Personality {
public:
    explicit J7Board(J7Options options = {});
    std::string kind() const override { return "j7"; }
    void install(Simulator& sim) override;
    std::string summary() const override;

    // The board's current address (follows writes to register 208 through unit 254).
    std::uint8_t address() const;
    const J7Options& options() const { return FOptions; }

    // Sets the board clock; it runs on from there. Weekday 0 = Sunday .. 6 = Saturday.
    void setClock(int year, int month, int day, int hour, int minute, int second, int weekday);
    // Seconds the board's clock runs ahead of the PC's local time.
    long long clockOffsetSeconds() const;

private:
    void refreshClock(Simulator& sim);

    J7Options FOptions;
    Simulator* FSim = nullptr;
    long long FClockOffset = 0;      // board time - local time, seconds
    int FWeekdayShift = 0;           // written weekday - weekday of the written date
};

// For the command line: options "address", "version", "serial", "boardtype" (and "unit").
std::unique_ptr<Personality> makeJ7Board(const BoardOptions& options, std::string* error);

} // namespace sim
