#include "sim/personalities/K5Board.h"

#include "sim/Simulator.h"

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <span>

namespace sim {

namespace {

std::uint16_t u16(int v) { return static_cast<std::uint16_t>(v); }

// The blocks every firmware has; 901 and 1072..1074 depend on the version.
struct Range {
    std::uint16_t first;
    std::uint32_t count;
};
const Range kRanges[] = {
    {0, 2}, {256, 69}, {365, 45}, {453, 10}, {512, 98}, {768, 133}, {1024, 48}, {1279, 56}, {59136, 2},
};

// Live block of a running unit: R column floats and the words around them.
const float kInputs[10] = {21.3f, 18.6f, -5.2f, 20.4f, 5.12f, 2.5f, 0.0f,
                           std::numeric_limits<float>::quiet_NaN(),   // input 8: no sensor
                           45.0f, 42.5f};
const float kOutputs[8] = {4.5f, 0.0f, 10.0f, 0.0f, 3.2f, 5.5f, 0.0f, 10.0f};

struct Default {
    std::uint16_t reg;
    int value;
};
const Default kDefaults[] = {
    {296, 0x0010}, {297, 0x0003}, {306, 2}, {314, 1},
    {407, 0x0101}, {408, 0x0002}, {409, 0x0100},
    // Debug variables.
    {453, 0}, {454, 12}, {455, -3}, {456, 255}, {457, 1000},
    // Settings the live block reports: supply and room setpoints, mode, season.
    {512, 2000}, {532, 1}, {534, 1}, {770, 2100},
    // Digital inputs and outputs automatic (A/M bits set).
    {823, 0x00FF}, {826, 0x07FF},
};

// The parameter pages of a commissioned unit (the blocks read by the console's pages).
const Default kPageDefaults[] = {
    // Settings: sensors, anti-freezing, rotor, timers, outputs, stop inputs, season
    // mode, heater control, stop and output controls.
    {513, 0}, {514, 1}, {515, 2}, {516, 500}, {517, 3}, {518, 0}, {519, -1}, {520, 3}, {521, 60}, {522, 50},
    {523, 150}, {524, 6000}, {525, 30}, {526, 60}, {527, 120}, {528, 3}, {529, 4}, {530, 0x21}, {531, 0x301},
    {533, 2}, {535, 1}, {537, 4}, {538, 1}, {542, 0}, {546, 4}, {547, 5}, {548, 6}, {549, 7}, {550, 500},
    {551, 250}, {554, 25}, {555, 26}, {556, 27}, {557, 28}, {558, 1}, {566, 4}, {567, 5}, {568, 6}, {569, 7},
    {570, 800}, {574, 5}, {575, 6}, {576, 7}, {577, 8},
    // Heating: water heater on, electric heater analog with two stages.
    {578, 1}, {579, 30}, {580, 0}, {581, 200}, {582, 50}, {583, 200}, {584, 9000}, {585, 1}, {586, 20},
    {587, 50}, {588, 150}, {589, 6000}, {590, 2}, {591, 33}, {592, 33}, {593, 34}, {594, 1}, {595, 2}, {596, 3},
    {597, 5}, {598, 6},
    // Cooling: water cooler on, DX cooling off with output II unused.
    {600, 1}, {601, 60}, {602, 2}, {603, 50}, {604, 100}, {605, 3000}, {607, 7}, {608, -1}, {609, 10},
    // Cascade and recirculation (recycling from 8:00 to 18:00).
    {768, 1}, {769, 2}, {771, 1}, {772, 1500}, {773, 3500}, {774, 1000}, {775, 120}, {776, 50}, {777, 150},
    {778, 6000}, {779, 1}, {781, 1}, {783, 480}, {784, 1080},
    // In/Out: manual values ready, every channel automatic; simulation timers.
    {785, 2000}, {786, 1850}, {789, 500}, {793, 5000}, {805, 500}, {810, 500}, {827, 600}, {828, 1200},
    {829, 3000}, {830, 5}, {831, 7},
    // Temperature correction +2 from 8:00 to 18:00.
    {895, 2}, {896, 480}, {897, 1080},
    // Ventilation: three speeds on outputs 1 .. 6, pressure and air volume loops,
    // intensities, hearth.
    {1025, 0}, {1026, 1}, {1027, 2}, {1028, 3}, {1029, 4}, {1030, 5}, {1032, 1}, {1033, 1}, {1035, 5}, {1036, 150},
    {1037, 50}, {1039, 8}, {1040, 9}, {1041, 50}, {1042, 10}, {1043, 100}, {1044, 3000}, {1045, 50}, {1046, 10},
    {1047, 100}, {1048, 3000}, {1049, 2}, {1050, 40}, {1051, 70}, {1052, 100}, {1053, 40}, {1054, 70}, {1055, 100},
    {1057, 20}, {1058, 15}, {1059, 1}, {1060, 6}, {1061, 50}, {1062, 10}, {1063, 100}, {1064, 3000}, {1065, 1000},
    {1066, 7}, {1067, 50}, {1068, 10}, {1069, 100}, {1070, 3000}, {1071, 1000}, {1073, 60}, {1074, 60},
    // Calibration: inputs 9 and 10, AIN1 .. AIN4 and AOUT1 .. AOUT2 calibrated.
    {1280, 1}, {1281, 1}, {1282, 1}, {1283, 1}, {1304, 500}, {1305, 500}, {1306, 2000}, {1307, 1800},
    {1308, -3}, {1309, 2}, {1310, 10000}, {1311, 9950}, {1312, 100}, {1313, 120}, {1314, 1}, {1315, 1},
};

// The week: Monday to Friday 6:00-8:00 level 2, 8:00-17:00 level 1, 17:00-22:00
// level 3; Saturday and Sunday 8:00-12:00 level 1, 12:00-20:00 level 2, no third interval.
const std::array<std::uint16_t, 6> kWorkday = {360, 480, 480, 1020, 1020, 1320};
const std::array<std::uint16_t, 3> kWorkdayLevels = {2, 1, 3};
const std::array<std::uint16_t, 6> kWeekend = {480, 720, 720, 1200, 1200, 1200};
const std::array<std::uint16_t, 3> kWeekendLevels = {1, 2, 0};
const float kPressure[2] = {152.4f, 148.7f};   // 298..301, Pa
const float kAirFlow[2] = {1250.0f, 1180.0f};  // 302..305, m3/h
const float kSupplyVentilation = 55.0f;        // 316..317, %
const float kExhaustVentilation = 50.0f;       // 318..319, %
const float kTRecu = 72.5f;                    // 403..404, %
const float kRtPower = 40.0f;                  // 405..406, %

// Registers whose value the live block repeats (whole word, or into the high byte).
struct Mirror {
    std::uint16_t setting;
    std::uint16_t live;
    bool highByte;
};
const Mirror kMirrors[] = {
    {512, 307, false}, {770, 309, false}, {532, 313, false}, {534, 315, true}, {1056, 320, true}, {898, 59137, false},
};

// Drifting values: inputs 1..4 and the two pressures.
const std::uint16_t kDriftRegisters[6] = {260, 262, 264, 266, 298, 300};
const float kDriftAmplitude[6] = {0.6f, 0.45f, 0.8f, 0.5f, 6.0f, 5.0f};
const double kDriftPeriodS[6] = {97, 131, 173, 89, 61, 113};

void applyMirror(Simulator& s, const Mirror& m)
{
    const std::uint16_t v = s.getRegister(m.setting);
    if (m.highByte)
        s.setRegister(m.live, u16((std::min<std::uint16_t>(v, 255) << 8) | (s.getRegister(m.live) & 0xFF)));
    else
        s.setRegister(m.live, v);
}

} // namespace

K5Board::K5Board(K5Options options) : FOptions(options) {}

std::array<std::uint16_t, 2> K5Board::floatRegisters(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {u16(bits >> 16), u16(bits & 0xFFFF)};
}

void K5Board::setFloatBits(std::uint16_t first, std::uint32_t bits)
{
    std::unique_lock<std::recursive_mutex> lock;
    if (FSim)
        lock = std::unique_lock(FSim->mutex());
    if (FSim)
        FSim->setRegisters(first, {u16(bits >> 16), u16(bits & 0xFFFF)});
}

void K5Board::setFloat(std::uint16_t first, float value)
{
    setFloatBits(first, std::bit_cast<std::uint32_t>(value));
}

float K5Board::getFloat(std::uint16_t first) const
{
    if (!FSim)
        return 0.0f;
    const auto r = FSim->getRegisters(first, 2);
    return std::bit_cast<float>((static_cast<std::uint32_t>(r[0]) << 16) | r[1]);
}

void K5Board::install(Simulator& sim)
{
    std::lock_guard lock(sim.mutex());
    FSim = &sim;

    for (const Range& r : kRanges)
        sim.addRange(r.first, r.count);
    if (hasSeries(FOptions.version))
        sim.addRange(901, 1);
    if (hasExtendedItems(FOptions.version))
        sim.addRange(1072, 3);
    sim.setUnits({FOptions.address});

    for (const Default& d : kDefaults)
        sim.setRegister(d.reg, u16(d.value));
    for (const Default& d : kPageDefaults)
        if (sim.exists(d.reg))
            sim.setRegister(d.reg, u16(d.value));
    for (int day = 0; day < 7; ++day) {
        const bool weekend = day == 0 || day == 6;
        sim.setRegisters(u16(832 + 6 * day), std::span<const std::uint16_t>(weekend ? kWeekend : kWorkday));
        sim.setRegisters(u16(874 + 3 * day),
                         std::span<const std::uint16_t>(weekend ? kWeekendLevels : kWorkdayLevels));
    }
    for (int k = 0; k < 10; ++k)
        setFloat(u16(260 + 2 * k), FOptions.inputs[k].value_or(kInputs[k]));
    for (int k = 0; k < 8; ++k)
        setFloat(u16(280 + 2 * k), FOptions.outputs[k].value_or(kOutputs[k]));
    for (int k = 0; k < 2; ++k) {
        setFloat(u16(298 + 2 * k), kPressure[k]);
        setFloat(u16(302 + 2 * k), kAirFlow[k]);
    }
    setFloat(316, kSupplyVentilation);
    setFloat(318, kExhaustVentilation);
    setFloat(403, kTRecu);
    setFloat(405, kRtPower);
    sim.setRegister(898, FOptions.boardNo);
    sim.setRegister(899, FOptions.address);
    if (hasSeries(FOptions.version))
        sim.setRegister(901, FOptions.series);
    sim.setRegister(59136, FOptions.version);
    for (const Mirror& m : kMirrors)
        applyMirror(sim, m);

    FClock.install(sim, 256);

    for (const Mirror& m : kMirrors)
        sim.addWriteHook(m.setting, 1, [m](Simulator& s, const WriteEvent&) { applyMirror(s, m); });
    sim.addWriteHook(314, 1, [](Simulator& s, const WriteEvent&) { s.setRegister(314, s.getRegister(314) ? 1 : 0); });

    // The A column is worked out from the R column and the manual settings when read.
    sim.addReadHook(365, 38, [this](Simulator& s, const ReadEvent&) { refreshAColumn(s); });

    if (FOptions.drift) {
        for (std::size_t i = 0; i < FDriftBase.size(); ++i)
            FDriftBase[i] = getFloat(kDriftRegisters[i]);
        sim.addReadHook(260, 42, [this](Simulator& s, const ReadEvent&) { applyDrift(s); });
    }

    // Own address: 1..247, effective at once.
    sim.addWriteCheck(899, 1, [](Simulator&, const WriteEvent& w) -> std::uint8_t {
        const std::uint16_t v = w.values[899 - w.address];
        return v >= 1 && v <= 247 ? 0 : 3;
    });
    sim.addWriteHook(899, 1, [](Simulator& s, const WriteEvent&) {
        s.setUnits({static_cast<std::uint8_t>(s.getRegister(899))});
    });

    // Calibration: the low limit starts calibrating a channel, the high limit completes it.
    sim.addWriteHook(1288, 16, calibrationHook(1288, 1296, 1280, 8, 0, 1));
    sim.addWriteHook(1324, 10, calibrationHook(1324, 1329, 1314, 5, 0, 1));

    // Version and board number are the controller's own.
    sim.addWriteCheck(59136, 2, [](Simulator&, const WriteEvent&) -> std::uint8_t { return 2; });
}

void K5Board::refreshAColumn(Simulator& s) const
{
    for (int k = 0; k < 10; ++k) {
        const bool manual = s.getRegister(u16(795 + k)) != 0;
        const auto r = manual ? floatRegisters(static_cast<float>(s.getSigned(u16(785 + k))) / 100.0f)
                              : std::array<std::uint16_t, 2>{s.getRegister(u16(260 + 2 * k)),
                                                             s.getRegister(u16(261 + 2 * k))};
        s.setRegisters(u16(365 + 2 * k), {r[0], r[1]});
    }
    // Outputs 1..5 hold volts x 100, outputs 6..8 percent x 10: both are the 0..10
    // reading x 100.
    for (int k = 0; k < 8; ++k) {
        const bool manual = s.getRegister(u16(813 + k)) != 0;
        const auto r = manual ? floatRegisters(static_cast<float>(s.getSigned(u16(805 + k))) / 100.0f)
                              : std::array<std::uint16_t, 2>{s.getRegister(u16(280 + 2 * k)),
                                                             s.getRegister(u16(281 + 2 * k))};
        s.setRegisters(u16(385 + 2 * k), {r[0], r[1]});
    }
    // Digital: an A/M bit that is set means automatic; inversion applies to both.
    auto digital = [&](std::uint16_t live, std::uint16_t inversion, std::uint16_t manual, std::uint16_t am) {
        const std::uint16_t a = s.getRegister(am);
        return u16(((s.getRegister(live) & a) | (s.getRegister(manual) & ~a)) ^ s.getRegister(inversion));
    };
    s.setRegister(401, digital(296, 821, 822, 823) & 0x00FF);
    s.setRegister(402, digital(297, 824, 825, 826) & 0x07FF);
}

void K5Board::applyDrift(Simulator& s)
{
    using namespace std::chrono;
    const double t = duration<double>(steady_clock::now().time_since_epoch()).count();
    for (std::size_t i = 0; i < FDriftBase.size(); ++i) {
        if (!std::isfinite(FDriftBase[i]))
            continue;
        const double phase = 2.0 * 3.141592653589793 * t / kDriftPeriodS[i];
        const auto v = static_cast<float>(FDriftBase[i] + kDriftAmplitude[i] * std::sin(phase));
        const auto r = floatRegisters(std::round(v * 10.0f) / 10.0f);
        s.setRegisters(kDriftRegisters[i], {r[0], r[1]});
    }
}

bool K5Board::setClock(int year, int month, int day, int hour, int minute, int second, int weekday)
{
    return FClock.set({year, month, day, hour, minute, second, weekday});
}

std::array<std::uint16_t, 4> K5Board::clockRegisters() const
{
    return FClock.registers();
}

std::uint8_t K5Board::address() const
{
    return FSim ? static_cast<std::uint8_t>(FSim->getRegister(899)) : FOptions.address;
}

std::string K5Board::summary() const
{
    const std::uint16_t v = FOptions.version;
    std::string s = "K5 controller: address " + std::to_string(address()) + ", firmware " + std::to_string(v / 1000) +
                    "." + std::to_string(v % 1000 / 100) + std::to_string(v % 100 / 10) + std::to_string(v % 10) +
                    ", board no. " + std::to_string(FOptions.boardNo);
    if (hasSeries(v))
        s += ", series " + std::to_string(FOptions.series);
    s += hasExtendedItems(v) ? ", extended parameter set" : ", base parameter set";
    return s;
}

namespace {

// A float in the C locale's notation, or "nan", "inf", "-inf"; subnormals allowed.
bool parseFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return false;
    // Underflow into the subnormal range is what the option is there for.
    if (errno == ERANGE && std::isinf(v))
        return false;
    out = v;
    return true;
}

// "ain3" -> 3 when the prefix matches and the number lies in 1..max.
int channel(const std::string& key, const std::string& prefix, long max)
{
    long n = 0;
    if (key.rfind(prefix, 0) != 0 || !parseNumber(key.substr(prefix.size()), 1, max, n))
        return 0;
    return static_cast<int>(n);
}

} // namespace

std::unique_ptr<Personality> makeK5Board(const BoardOptions& options, std::string* error)
{
    K5Options o;
    o.drift = true;
    const std::vector<NumberOption> numbers = {
        {"address", 1, 247, [&](long v) { o.address = static_cast<std::uint8_t>(v); }},
        {"version", 0, 65535, [&](long v) { o.version = static_cast<std::uint16_t>(v); }},
        {"board", 0, 65535, [&](long v) { o.boardNo = static_cast<std::uint16_t>(v); }},
        {"series", 0, 65535, [&](long v) { o.series = static_cast<std::uint16_t>(v); }},
        {"drift", 0, 1, [&](long v) { o.drift = v != 0; }},
    };
    // Analog inputs and outputs of the R column take any float.
    auto analog = [&](const std::string& key, const std::string& value) -> std::optional<bool> {
        std::optional<float>* slot = nullptr;
        if (const int in = channel(key, "ain", 10))
            slot = &o.inputs[static_cast<std::size_t>(in - 1)];
        else if (const int out = channel(key, "aout", 8))
            slot = &o.outputs[static_cast<std::size_t>(out - 1)];
        else
            return std::nullopt;
        float f = 0;
        if (!parseFloat(value, f))
            return false;
        *slot = f;
        return true;
    };
    if (!applyBoardOptions(options, "k5", numbers, error, analog, "ain1..ain10, aout1..aout8"))
        return nullptr;
    return std::make_unique<K5Board>(o);
}

} // namespace sim
