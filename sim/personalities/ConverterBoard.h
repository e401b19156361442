#pragma once
// The network converters the converter manager talks to, on unit 255:
//  - ConverterBoard: a converter that is not a VEXO ("TINI" family). Configuration in
//    registers 0..20, the socket count in 27, the TCP time-out in 26 only from version
//    1.07 on, and its identity (id, name, compilation) in 65500..65531. Optionally it
//    never answers the device-name read.
//  - VexoBoard (sim/personalities/Vexo.h) adds the MAC addresses, the address range,
//    the board information and the debug variables.
// Writing 1 to register 17 copies the static configuration into the current one.

#include "sim/Personality.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace sim {

struct ConverterOptions {
    std::string deviceName = "TINI";     // registers 65502..65511
    std::uint16_t version = 106;         // register 0, version x 100
    bool answersName = true;             // false: the device-name read is never answered
    std::uint16_t hardwareVersion = 2;   // register 1
    std::uint16_t serialNumber = 3100;   // register 2
    std::array<std::uint8_t, 4> ip{192, 168, 0, 50};
    std::array<std::uint8_t, 4> subnet{255, 255, 255, 0};
    std::array<std::uint8_t, 4> gateway{192, 168, 0, 1};
    std::int16_t prefix = 24;
    bool dhcp = false;
    std::uint32_t socketTimeoutMs = 300000;   // 5 minutes
    std::int16_t tcpTimeout = 60;             // register 26, seconds
    std::int32_t deviceId = 0x00010203;
    std::string compilation = "Jan 12 2026 10:15:00";
};

class ConverterBoard : public Personality {
public:
    explicit ConverterBoard(ConverterOptions options = {});
    std::string kind() const override { return "converter"; }
    void install(Simulator& sim) override;
    std::string summary() const override;
    const ConverterOptions& options() const { return FOptions; }
    bool hasTcpTimeout() const;

    static constexpr std::uint8_t Unit = 255;

protected:
    // Writes a text into `registers` registers, high byte first, padded with zeros.
    static void setText(Simulator& sim, std::uint16_t first, std::uint16_t registers, const std::string& text);
    virtual bool isVexo() const { return false; }
    virtual void copyStaticToCurrent(Simulator& sim);

    ConverterOptions FOptions;
};

// Parses the command-line options shared by both kinds: "name", "version" (e.g. 107 or
// 1.07), "silentname" (0/1), "serial", "hardware". Returns false with *error filled.
bool parseConverterOptions(const BoardOptions& options, ConverterOptions& out, std::string* error);

std::unique_ptr<Personality> makeConverterBoard(const BoardOptions& options, std::string* error);

} // namespace sim
