/*
 * Simulates a converter board as a Modbus personality answering only its own unit, with identity,
 * network settings, timeouts and texts at fixed registers. install lays the registers out from
 * ConverterOptions and adds hooks: register 27 reports the live TCP connections on each read, and
 * writing 1 to the command register 17 copies the static network block (3..9) into the current one
 * (10..16). Options arrive as key/value text and pass through parseConverterOptions, which
 * makeConverterBoard runs before building the board. Versions are kept as the number times 100.
 */
#include "sim/personalities/ConverterBoard.h"

#include "sim/Simulator.h"

#include <cstdlib>
#include <cstring>

namespace sim {

namespace {
std::uint16_t hi16(std::uint32_t v) { return static_cast<std::uint16_t>(v >> 16); }
std::uint16_t lo16(std::uint32_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
std::uint16_t octetWord(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint16_t>(a << 8 | b); }

// Base 10 only; *end must be the terminator so trailing text fails, and an overflowing number is
// clamped by strtol and then fails the range test.
bool parseNumber(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // Decimal only: "1.09" is given as "109" and "0.99" as "099", which base 0 would
    // read as octal (and refuse or misread).
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}
} // namespace

ConverterBoard::ConverterBoard(ConverterOptions options) : FOptions(std::move(options)) {}

// Register 26 exists only when this is true: version 106 has none unless isVexo() holds.
bool ConverterBoard::hasTcpTimeout() const { return isVexo() || FOptions.version >= 107; }

std::string ConverterBoard::summary() const {
    char v[16];
    // Version 107 prints as "1.07".
    std::snprintf(v, sizeof v, "%u.%02u", FOptions.version / 100u, FOptions.version % 100u);
    return kind() + " \"" + FOptions.deviceName + "\" version " + v + ", unit 255" +
           (FOptions.answersName ? "" : ", silent to the device-name read");
}

void ConverterBoard::setText(Simulator& sim, std::uint16_t first, std::uint16_t registers, const std::string& text) {
    for (std::uint16_t i = 0; i < registers; ++i) {
        auto at = [&](std::size_t k) -> std::uint8_t {
            // Bytes past the text's end are zero, so short text is zero-padded and text longer
            // than 2 × registers is cut.
            return k < text.size() ? static_cast<std::uint8_t>(text[k]) : 0;
        };
        // Two characters per register, the first in the high byte: 'A','B' becomes 0x4142.
        sim.setRegister(static_cast<std::uint16_t>(first + i), octetWord(at(2u * i), at(2u * i + 1)));
    }
}

void ConverterBoard::copyStaticToCurrent(Simulator& sim) {
    // Registers 3..9 hold address (3, 4), mask (5, 6), gateway (7, 8) and prefix (9); they land on
    // 10..16.
    auto staticPart = sim.getRegisters(3, 7);   // address, mask, gateway, prefix
    sim.setRegisters(10, staticPart);
}

void ConverterBoard::install(Simulator& sim) {
    std::lock_guard lock(sim.mutex());
    sim.setUnits({Unit});
    const ConverterOptions& o = FOptions;
    sim.addRange(0, 26);
    if (hasTcpTimeout()) sim.addRange(26, 1);
    sim.addRange(27, 1);
    // 65500..65531: device id in two words, the name in 10 words (20 characters), the compilation
    // text in 20 words.
    sim.addRange(65500, 32);

    sim.setRegister(0, o.version);
    sim.setRegister(1, o.hardwareVersion);
    sim.setRegister(2, o.serialNumber);
    sim.setRegisters(3, {octetWord(o.ip[0], o.ip[1]), octetWord(o.ip[2], o.ip[3]),
                         octetWord(o.subnet[0], o.subnet[1]), octetWord(o.subnet[2], o.subnet[3]),
                         octetWord(o.gateway[0], o.gateway[1]), octetWord(o.gateway[2], o.gateway[3])});
    sim.setSigned(9, o.prefix);
    copyStaticToCurrent(sim);
    sim.setRegister(17, 0);
    sim.setRegister(18, o.dhcp ? 1 : 0);
    // 32-bit values go high word first: 70000 ms gives 1 and 4464.
    sim.setRegisters(19, {hi16(o.socketTimeoutMs), lo16(o.socketTimeoutMs)});
    if (hasTcpTimeout()) sim.setSigned(26, o.tcpTimeout);
    sim.setRegisters(65500, {hi16(static_cast<std::uint32_t>(o.deviceId)), lo16(static_cast<std::uint32_t>(o.deviceId))});
    setText(sim, 65502, 10, o.deviceName);
    setText(sim, 65512, 20, o.compilation);

    // The number of open sockets is the number of Modbus TCP clients connected now.
    sim.addReadHook(27, 1, [](Simulator& s, const ReadEvent&) {
        s.setRegister(27, static_cast<std::uint16_t>(s.connectionCount()));
    });
    // "Set Static Configuration": the command word 1 makes the static settings current.
    sim.addWriteHook(17, 1, [this](Simulator& s, const WriteEvent&) {
        if (s.getRegister(17) == 1) copyStaticToCurrent(s);
        // Any write leaves 17 at 0, so the command reads back as 0 and a later 1 acts again.
        s.setRegister(17, 0);
    });
    if (!o.answersName)
        sim.addFault(Fault::noReply().onUnit(Unit).onFunction(3).onAddress(65502).always());
}

bool parseConverterOptions(const BoardOptions& options, ConverterOptions& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    for (const auto& [key, value] : options) {
        long n = 0;
        if (key == "name") {
            if (value.size() > 20) return fail("name: at most 20 characters");
            out.deviceName = value;
        } else if (key == "version") {
            std::string v = value;
            auto dot = v.find('.');
            if (dot != std::string::npos) {
                std::string frac = v.substr(dot + 1);
                // Exactly two digits after the dot: "1.07" becomes "107", and "1.7" is refused
                // rather than read as 1.07 or 1.70.
                if (frac.size() != 2) return fail("version: give 1.07 or 107");
                v = v.substr(0, dot) + frac;
            }
            if (!parseNumber(v, 0, 65535, n)) return fail("version: 0 to 65535 (version x 100)");
            out.version = static_cast<std::uint16_t>(n);
        } else if (key == "silentname") {
            if (!parseNumber(value, 0, 1, n)) return fail("silentname: 0 or 1");
            // silentname=1 turns answersName off.
            out.answersName = n == 0;
        } else if (key == "serial") {
            if (!parseNumber(value, 0, 65535, n)) return fail("serial: 0 to 65535");
            out.serialNumber = static_cast<std::uint16_t>(n);
        } else if (key == "hardware") {
            if (!parseNumber(value, 0, 65535, n)) return fail("hardware: 0 to 65535");
            out.hardwareVersion = static_cast<std::uint16_t>(n);
        } else if (key == "unit") {
            // The shared --unit option is accepted only as "255", so it cannot move the converter
            // off its fixed unit.
            if (value != "255") return fail("a converter always answers unit 255");
        } else {
            // Any key not handled above fails the whole set, and the first failure stops the loop.
            return fail("unknown option: " + key);
        }
    }
    return true;
}

std::unique_ptr<Personality> makeConverterBoard(const BoardOptions& options, std::string* error) {
    ConverterOptions o;
    // On a bad option the result is null and *error already holds the reason given to fail.
    if (!parseConverterOptions(options, o, error)) return nullptr;
    return std::make_unique<ConverterBoard>(o);
}

} // namespace sim
