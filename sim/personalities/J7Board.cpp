#include "sim/personalities/J7Board.h"

#include "sim/Simulator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace sim {

namespace {

std::uint16_t u16(int v) { return static_cast<std::uint16_t>(v); }

// Values that every edit of the console accepts, and a live block of a running unit.
struct Default {
    std::uint16_t reg;
    int value;
};
const Default kDefaults[] = {
    // Live block: inputs, outputs, states.
    {4, 2155}, {5, 1830}, {6, -520}, {7, 2040}, {8, 512}, {9, 0},
    {10, 450}, {11, 0}, {12, 1000}, {13, 0}, {14, 500}, {15, 0}, {16, 0},
    {17, 0x00}, {18, 0x03}, {19, 2}, {20, 1}, {21, 2010}, {22, 1950}, {23, 0}, {24, 0},
    {25, 3}, {26, 1}, {27, 0},
    // Settings.
    {28, 0x0001}, {29, 2000}, {30, 0}, {31, 200}, {32, 1}, {33, 500}, {34, 2}, {36, 0},
    {37, 100}, {38, 0}, {39, 50}, {40, 2200}, {41, 1200}, {42, 2}, {43, 3},
    {45, 200}, {46, 800}, {47, 0}, {48, 0},
    // Cascade.
    {49, 1500}, {50, 3500}, {51, 1000}, {52, 2100}, {53, 500}, {54, 3}, {55, 0},
    // Heating.
    {56, 50}, {57, 250}, {58, 6000}, {59, 60}, {60, 1}, {61, 0}, {62, 200},
    {63, 50}, {64, 300}, {65, 12000}, {66, 30}, {67, 1}, {68, 4}, {69, 2},
    {70, 4}, {71, 5}, {72, 6}, {73, 0}, {74, 33}, {75, 33}, {76, 34},
    // Cooling and water cascade.
    {77, 50}, {78, 200}, {79, 9000}, {80, 120}, {81, 50}, {82, 150}, {83, 6000},
    {84, 60}, {85, 0}, {86, 1}, {87, 0}, {88, 2},
    // Triac simulation times (0.1 s), output modes and manual values.
    {152, 600}, {153, 1200}, {154, 3000},
    {162, 500}, {163, 0}, {164, 0}, {165, 0}, {166, 0}, {167, 0}, {168, 0},
    // Timers T1..T12 in seconds.
    {169, 30}, {170, 5}, {171, 600}, {172, 60}, {173, 120}, {174, 300},
    {175, 900}, {176, 900}, {177, 300}, {178, 300}, {179, 300}, {180, 1800},
    // Manual input values.
    {181, 2000}, {182, 2000}, {183, 2000}, {184, 2000}, {185, 500}, {186, 500},
    // Fan speed voltages, auxiliary outputs, season.
    {193, 200}, {194, 500}, {195, 800}, {199, 6}, {200, 5}, {201, 3}, {206, 1},
    // Calibration limits, voltages and codes.
    {214, 500}, {215, 500}, {216, 500}, {217, 500}, {218, 1000}, {219, 1000},
    {220, 1000}, {221, 1000}, {222, 1000}, {223, 1000}, {224, 9000}, {225, 9000},
    {226, 1000}, {227, 1000}, {228, 1000}, {229, 1000},
    {233, 9000}, {234, 9000}, {235, 9000}, {236, 9000},
    {240, 409}, {241, 409}, {242, 6552}, {243, 6552},
    // Temperature correction (only with board type 1) and the alarm output.
    {260, 2}, {262, 480}, {263, 1080}, {264, 3},
};

// The week schedule: six times of day d from 89 + 6d, three levels from 131 + 3d.
constexpr int kScheduleTimes = 89;
constexpr int kScheduleLevels = 131;
constexpr int kScheduleEnd = 152;

// A working-day schedule and a shorter weekend one: three intervals with levels.
const int kWorkday[6] = {360, 480, 480, 1020, 1020, 1320};
const int kWorkdayLevels[3] = {3, 2, 3};
const int kWeekend[6] = {480, 600, 600, 1200, 1200, 1320};
const int kWeekendLevels[3] = {1, 2, 1};

const std::uint16_t kDriftRegisters[7] = {4, 5, 6, 7, 8, 21, 22};
const int kDriftAmplitude[7] = {60, 45, 80, 50, 25, 40, 40};   // hundredths
const double kDriftPeriodS[7] = {97, 131, 173, 89, 61, 113, 149};

} // namespace

J7Board::J7Board(J7Options options) : FOptions(options) {}

void J7Board::install(Simulator& sim)
{
    std::lock_guard lock(sim.mutex());
    FSim = &sim;

    sim.addRange(0, 260);
    sim.addRange(264, 1);
    if (FOptions.boardType == 1)
        sim.addRange(260, 4);
    sim.setUnits({FOptions.address, kSetupUnit});

    for (const Default& d : kDefaults)
        sim.setRegister(d.reg, u16(d.value));
    for (int day = 0; day < 7; ++day) {
        const bool weekend = day == 0 || day == 6;
        for (int i = 0; i < 6; ++i)
            sim.setRegister(u16(kScheduleTimes + 6 * day + i), u16(weekend ? kWeekend[i] : kWorkday[i]));
        for (int i = 0; i < 3; ++i)
            sim.setRegister(u16(kScheduleLevels + 3 * day + i), u16(weekend ? kWeekendLevels[i] : kWorkdayLevels[i]));
    }
    sim.setRegister(208, FOptions.address);
    sim.setRegister(248, FOptions.version);
    sim.setRegister(249, FOptions.serial);
    FClock.install(sim, 0);

    if (FOptions.drift) {
        for (std::size_t i = 0; i < FDriftBase.size(); ++i)
            FDriftBase[i] = sim.getRegister(kDriftRegisters[i]);
        sim.addReadHook(4, 19, [this](Simulator& s, const ReadEvent&) { applyDrift(s); });
    }

    // Week schedule: a day's times are minutes of the day, its levels 0 .. 3; a write
    // holding anything else is refused whole.
    sim.addWriteCheck(kScheduleTimes, kScheduleEnd - kScheduleTimes, [](Simulator&, const WriteEvent& w) -> std::uint8_t {
        for (std::size_t i = 0; i < w.values.size(); ++i) {
            const int a = w.address + static_cast<int>(i);
            if (a >= kScheduleTimes && a < kScheduleLevels && w.values[i] > 1439)
                return 3;
            if (a >= kScheduleLevels && a < kScheduleEnd && w.values[i] > 3)
                return 3;
        }
        return 0;
    });

    // Mode, run state and calibration mode, stored as 0/1.
    for (const std::uint16_t flag : {std::uint16_t{20}, std::uint16_t{247}})
        sim.addWriteHook(flag, 1, [flag](Simulator& s, const WriteEvent&) {
            s.setRegister(flag, s.getRegister(flag) ? 1 : 0);
        });
    sim.addWriteHook(26, 1, [this](Simulator& s, const WriteEvent&) { onRunStateWrite(s); });

    // Manual values and modes of inputs and outputs.
    sim.addWriteHook(155, 14, [this](Simulator& s, const WriteEvent&) { onManualWrite(s); });
    sim.addWriteHook(181, 12, [this](Simulator& s, const WriteEvent&) { onManualWrite(s); });
    sim.addWriteHook(202, 4, [this](Simulator& s, const WriteEvent&) { onManualWrite(s); });

    // Calibration: a low limit starts calibrating that input or output (status 1), the
    // high limit completes it (status 0, which the console shows as a lit LED).
    sim.addWriteHook(214, 12, calibrationHook(214, 220, 250, 6, 1, 0));
    sim.addWriteHook(226, 11, calibrationHook(226, 233, 256, 4, 1, 0));

    // Own address: 1..247, effective at once.
    sim.addWriteCheck(208, 1, [](Simulator&, const WriteEvent& w) -> std::uint8_t {
        const std::uint16_t v = w.values[208 - w.address];
        return v >= 1 && v <= 247 ? 0 : 3;
    });
    sim.addWriteHook(208, 1, [](Simulator& s, const WriteEvent&) {
        s.setUnits({static_cast<std::uint8_t>(s.getRegister(208)), kSetupUnit});
    });

    // The firmware version cannot be written.
    sim.addWriteCheck(248, 1, [](Simulator&, const WriteEvent&) -> std::uint8_t { return 2; });
}

std::string J7Board::summary() const
{
    std::string s = "J7 board: address " + std::to_string(address()) + " (and 254), version " +
                    std::to_string(FOptions.version) + ", serial " + std::to_string(FOptions.serial) +
                    (FOptions.boardType == 1 ? ", with temperature correction" : ", without temperature correction");
    return s;
}

std::uint8_t J7Board::address() const
{
    return FSim ? static_cast<std::uint8_t>(FSim->getRegister(208)) : FOptions.address;
}

bool J7Board::setClock(int year, int month, int day, int hour, int minute, int second, int weekday)
{
    return FClock.set({year, month, day, hour, minute, second, weekday});
}

std::array<std::uint16_t, 4> J7Board::clockRegisters() const
{
    return FClock.registers();
}

long long J7Board::clockOffsetSeconds() const
{
    return FClock.offsetSeconds();
}

void J7Board::applyDrift(Simulator& sim)
{
    using namespace std::chrono;
    const double t = duration<double>(steady_clock::now().time_since_epoch()).count();
    for (std::size_t i = 0; i < FDriftBase.size(); ++i) {
        const std::uint16_t reg = kDriftRegisters[i];
        if (reg <= 9 && FInputManual[reg - 4])
            continue;   // a manual value stays as the program set it
        const double phase = 2.0 * 3.141592653589793 * t / kDriftPeriodS[i];
        const int v = static_cast<std::int16_t>(FDriftBase[i]) +
                      static_cast<int>(std::lround(kDriftAmplitude[i] * std::sin(phase)));
        sim.setRegister(reg, u16(reg == 8 ? std::clamp(v, 0, 1020) : v));
    }
}

void J7Board::onRunStateWrite(Simulator& sim)
{
    const bool run = sim.getRegister(26) != 0;
    sim.setRegister(26, run ? 1 : 0);
    if (run == FRunning)
        return;
    FRunning = run;
    if (!run) {
        // A stopped unit drives nothing: outputs, relays and fan go to zero.
        for (int i = 0; i < 10; ++i)
            FStoppedOutputs[static_cast<std::size_t>(i)] = sim.getRegister(u16(10 + i));
        for (int r = 10; r <= 19; ++r)
            if (r != 17)   // digital inputs stay what they are
                sim.setRegister(u16(r), 0);
    } else {
        for (int i = 0; i < 10; ++i)
            if (i != 7)
                sim.setRegister(u16(10 + i), FStoppedOutputs[static_cast<std::size_t>(i)]);
    }
}

void J7Board::onManualWrite(Simulator& sim)
{
    // Analog inputs: value 181+k shows as live 4+k while mode 187+k is manual.
    for (std::size_t k = 0; k < 6; ++k) {
        const bool manual = (sim.getRegister(u16(187 + k)) & 0xFF) != 0;
        const std::uint16_t live = u16(4 + static_cast<int>(k));
        if (manual && !FInputManual[k])
            FAutoInputs[k] = sim.getRegister(live);
        if (manual)
            sim.setRegister(live, sim.getRegister(u16(181 + k)));
        else if (FInputManual[k])
            sim.setRegister(live, FAutoInputs[k]);
        FInputManual[k] = manual;
    }
    // Analog and triac outputs: 162+k shows as live 10+k while mode 155+k is manual.
    for (std::size_t k = 0; k < 7; ++k) {
        const bool manual = (sim.getRegister(u16(155 + k)) & 0xFF) != 0;
        const std::uint16_t live = u16(10 + static_cast<int>(k));
        if (manual && !FOutputManual[k])
            FAutoOutputs[k] = sim.getRegister(live);
        if (manual)
            sim.setRegister(live, sim.getRegister(u16(162 + k)));
        else if (FOutputManual[k])
            sim.setRegister(live, FAutoOutputs[k]);
        FOutputManual[k] = manual;
    }
    // Digital inputs and outputs: bit by bit.
    auto digital = [&](std::uint16_t modeReg, std::uint16_t valueReg, std::uint16_t liveReg, std::uint16_t& manualMask,
                       std::uint16_t& autoBits) {
        const std::uint16_t mask = sim.getRegister(modeReg) & 0xFF;
        const std::uint16_t live = sim.getRegister(liveReg);
        // Bits that just went manual remember their automatic state.
        const std::uint16_t newlyManual = mask & ~manualMask;
        autoBits = u16((autoBits & ~newlyManual) | (live & newlyManual));
        const std::uint16_t values = sim.getRegister(valueReg) & 0xFF;
        const std::uint16_t backToAuto = manualMask & ~mask;
        std::uint16_t out = u16((live & ~mask & ~backToAuto) | (autoBits & backToAuto) | (values & mask));
        sim.setRegister(liveReg, out);
        manualMask = mask;
    };
    digital(203, 202, 17, FDigitalInManual, FAutoDigitalIn);
    digital(204, 205, 18, FDigitalOutManual, FAutoDigitalOut);
}

std::unique_ptr<Personality> makeJ7Board(const BoardOptions& options, std::string* error)
{
    J7Options o;
    o.drift = true;
    const std::vector<NumberOption> numbers = {
        {"address", 1, 247, [&](long v) { o.address = static_cast<std::uint8_t>(v); }},
        {"version", 0, 65535, [&](long v) { o.version = static_cast<std::uint16_t>(v); }},
        {"serial", 0, 65535, [&](long v) { o.serial = static_cast<std::uint16_t>(v); }},
        {"boardtype", 0, 1, [&](long v) { o.boardType = static_cast<std::uint16_t>(v); }},
        {"drift", 0, 1, [&](long v) { o.drift = v != 0; }},
    };
    if (!applyBoardOptions(options, "j7", numbers, error))
        return nullptr;
    return std::make_unique<J7Board>(o);
}

} // namespace sim
