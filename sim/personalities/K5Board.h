#pragma once
// The K5 ventilation controller: live and status blocks with IEEE single floats (two
// registers, high word first), the parameter pages, week schedule, calibration, and
// the firmware version and board number at 59136 and 59137.
//
// Behaviour on the wire:
//  - only the blocks the controller has answer; any other register gives exception 2.
//    Always: 0..1, 256..324, 365..409, 453..462, 512..609, 768..900, 1024..1071,
//    1279..1334, 59136..59137. Register 901 (series) only with firmware whose version
//    modulo 100 is above 10; 1072..1074 (remote control, fourth intensities) only from
//    12 on, the firmware that also holds the extended parameter items;
//  - registers 256..259 are a running clock (year; month<<8|day; hour<<8|minute;
//    second<<8|weekday, Sunday = 1 .. Saturday = 7); a write sets it (a date that does
//    not exist or a weekday outside 1..7: exception 3);
//  - the live block mirrors the settings it reports: 512 (supply setpoint) in 307,
//    770 (room setpoint) in 309, 532 (mode) in 313, 534 (season) in the high byte of
//    315, 1056 (hearth on/off) in the high byte of 320; 314 (run state) is kept as 0/1;
//  - the A column (365..402) shows the R column (260..297), except for the inputs and
//    outputs that the In/Out page switched to manual (785..826), which show their
//    manual value (digital ones through their inversion bits);
//  - 898 (board number) shows in 59137; 899 moves the controller to that unit address
//    at once (1..247, otherwise exception 3); 59136 and 59137 cannot be written;
//  - a calibration low limit (1288..1295, 1324..1328) clears that channel's status
//    (1280..1287, 1314..1318), the high limit (1296..1303, 1329..1333) sets it.

#include "sim/Personality.h"
#include "sim/personalities/BoardSupport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sim {

struct K5Options {
    std::uint8_t address = 1;        // unit id it answers; register 899
    std::uint16_t version = 2012;    // register 59136, shown as x.xxx
    std::uint16_t boardNo = 1;       // register 898, shown in 59137
    std::uint16_t series = 1;        // register 901 (firmware above x.x10 only)
    // Let the temperatures and pressures wander slowly around their values, so that a
    // demo's trend window moves. Off for tests, which want exact values.
    bool drift = false;
    // Analog inputs 1..10 and outputs 1..8 of the R column in place of the defaults
    // (any float: NaN, infinities, subnormals and -1000 included).
    std::array<std::optional<float>, 10> inputs{};
    std::array<std::optional<float>, 8> outputs{};
};

class K5Board : public Personality {
public:
    explicit K5Board(K5Options options = {});
    std::string kind() const override { return "k5"; }
    void install(Simulator& sim) override;
    std::string summary() const override;

    const K5Options& options() const { return FOptions; }
    // The controller's unit address (follows writes to register 899).
    std::uint8_t address() const;
    // The firmware has the series register 901 / the extended parameter items.
    static bool hasSeries(std::uint16_t version) { return version % 100 > 10; }
    static bool hasExtendedItems(std::uint16_t version) { return version % 100 >= 12; }

    // A float as the controller stores it: two registers, high word first.
    static std::array<std::uint16_t, 2> floatRegisters(float value);
    // Puts a float into the register pair at `first` (e.g. 260 + 2k for input k + 1).
    void setFloat(std::uint16_t first, float value);
    // The raw 32 bits of a float pair, for patterns a float literal cannot carry.
    void setFloatBits(std::uint16_t first, std::uint32_t bits);
    float getFloat(std::uint16_t first) const;

    // Sets the board clock; weekday 1 = Sunday .. 7 = Saturday. False for an impossible date.
    bool setClock(int year, int month, int day, int hour, int minute, int second, int weekday);
    std::array<std::uint16_t, 4> clockRegisters() const;

private:
    void refreshAColumn(Simulator& sim) const;
    void applyDrift(Simulator& sim);

    K5Options FOptions;
    Simulator* FSim = nullptr;
    BoardClock FClock{1};            // Sunday = 1
    std::array<float, 6> FDriftBase{};
};

// For the command line: options "address" (or "unit"), "version", "board", "series",
// "drift" (0 or 1; on unless given), "ain1".."ain10" and "aout1".."aout8" (a float,
// also "nan", "inf", "-inf" or "1e-40").
std::unique_ptr<Personality> makeK5Board(const BoardOptions& options, std::string* error);

} // namespace sim
