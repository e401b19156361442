#include "sim/personalities/K5Board.h"

#include "sim/Simulator.h"

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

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
