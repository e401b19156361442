#pragma once
// The J7 ventilation controller board: live block (clock, inputs, outputs, state),
// settings, week schedule, calibration and parameter registers, its own address in
// register 208 (changed through unit 254), version and serial number in 248 and 249.
//
// Behaviour on the wire:
//  - registers 0..3 are a running clock (year; month<<8|day; hour<<8|minute;
//    second<<8|weekday, Sunday = 0); a write sets it (invalid dates: exception 3);
//  - register 208 holds the address; a write (normally through unit 254) moves the
//    board to the new address at once (1..247, otherwise exception 3);
//  - the week schedule (times 89..130, levels 131..151) keeps what is written; a write
//    with a time beyond 1439 minutes or a level beyond 3 is refused (exception 3);
//  - registers 20 (mode), 26 (run state) and 247 (calibration mode) are stored as
//    0/1; stopping the board zeroes its outputs in the live block (10..16, 18, 19),
//    starting it restores them;
//  - manual values of inputs and outputs (181..192, 155..168, 202..205) show in the
//    live block while their row is switched to manual;
//  - writing a calibration low limit (214..219, 226..229) sets that input's or
//    output's status (250..255, 256..259) to 1, the high limit (220..225, 233..236)
//    back to 0 (calibrated);
//  - register 248 (version) is read-only; 260..263 exist only with board type 1.

#include "sim/Personality.h"
#include "sim/personalities/BoardSupport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace sim {

struct J7Options {
    std::uint8_t address = 1;        // unit id it answers besides 254; register 208
    std::uint16_t version = 312;     // register 248: < 1000 shows as x.xx, >= 1000 as x.xxx
    std::uint16_t serial = 10452;    // register 249
    std::uint16_t boardType = 0;     // 0: plain, 1: with temperature correction (registers 260..263)
    // Let the measured temperatures and voltages (4..8, 21, 22) wander slowly around
    // their values, so that a demo's chart moves. Off for tests, which want exact values.
    bool drift = false;
};

class J7Board : public Personality {
public:
    static constexpr std::uint8_t kSetupUnit = 254;

    explicit J7Board(J7Options options = {});
    std::string kind() const override { return "j7"; }
    void install(Simulator& sim) override;
    std::string summary() const override;

    // The board's current address (follows writes to register 208).
    std::uint8_t address() const;
    const J7Options& options() const { return FOptions; }

    // Sets the board clock; it runs on from there. Weekday 0 = Sunday .. 6 = Saturday.
    // Returns false (and changes nothing) for a date or time that does not exist.
    bool setClock(int year, int month, int day, int hour, int minute, int second, int weekday);
    // Registers 0..3 as the board would answer now.
    std::array<std::uint16_t, 4> clockRegisters() const;
    // Seconds the board's clock runs ahead of the PC's local time.
    long long clockOffsetSeconds() const;

private:
    void onManualWrite(Simulator& sim);
    void onRunStateWrite(Simulator& sim);
    void applyDrift(Simulator& sim);

    J7Options FOptions;
    Simulator* FSim = nullptr;
    BoardClock FClock{0};            // Sunday = 0
    bool FRunning = true;
    std::array<std::uint16_t, 10> FStoppedOutputs{};   // 10..19 while stopped
    // Live values kept while a row is in manual mode, restored when it goes automatic.
    std::array<std::uint16_t, 6> FAutoInputs{};
    std::array<std::uint16_t, 7> FAutoOutputs{};
    std::uint16_t FAutoDigitalIn = 0;
    std::uint16_t FAutoDigitalOut = 0;
    std::array<bool, 6> FInputManual{};
    std::array<bool, 7> FOutputManual{};
    std::uint16_t FDigitalInManual = 0;
    std::uint16_t FDigitalOutManual = 0;
    std::array<std::uint16_t, 7> FDriftBase{};   // 4..8, 21, 22 when drift started
};

// For the command line: options "address" (or "unit"), "version", "serial", "boardtype",
// "drift" (0 or 1; on unless given, since the command line runs the demo).
std::unique_ptr<Personality> makeJ7Board(const BoardOptions& options, std::string* error);

} // namespace sim
