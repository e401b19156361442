#pragma once
// The VEXO converter board on unit 255: the converter's configuration registers
// (ConverterBoard) plus its MAC addresses (28..33), address range (34, 35), TCP
// time-out (26, every version), board information (38..64: reset cause, flash status,
// running time, tasks, link, flash chip texts), debug variables (65450..65469) and the
// firmware download registers (60000..60133, VexoFirmware).

#include "sim/personalities/ConverterBoard.h"
#include "sim/personalities/VexoFirmware.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sim {

struct VexoOptions {
    ConverterOptions converter = defaults();
    std::uint64_t mac = 0x001A2B3C4D5EULL;   // 48 bits
    std::uint16_t minAddress = 1;
    std::uint16_t maxAddress = 247;
    std::uint16_t resetCause = 0x0002;       // power-on reset
    std::uint16_t flashStatus = 0;           // "OK"
    std::uint16_t tasks = 12;
    std::uint16_t linkSpeed = 2;             // 100 Mbit/s
    std::uint16_t linkStatus = 1;            // link is up
    std::string flashManufacturer = "Macronix";
    std::string flashType = "MX25L1606E";
    // Running time at start-up, ms; it runs on in real time from there.
    std::uint32_t osTimeMs = 90061000u;      // 1 day, 1 h, 1 min, 1 s

    static ConverterOptions defaults() {
        ConverterOptions c;
        c.deviceName = "VEXO";
        c.version = 102;
        c.hardwareVersion = 3;
        c.serialNumber = 4711;
        c.deviceId = 0x56450001;
        return c;
    }
};

class VexoBoard : public ConverterBoard {
public:
    explicit VexoBoard(VexoOptions options = {});
    std::string kind() const override { return "vexo"; }
    void install(Simulator& sim) override;
    const VexoOptions& vexoOptions() const { return FVexo; }
    // The firmware download module (after install).
    VexoFirmware* firmware() const { return FFirmware.get(); }

protected:
    bool isVexo() const override { return true; }
    void copyStaticToCurrent(Simulator& sim) override;

private:
    VexoOptions FVexo;
    std::shared_ptr<VexoFirmware> FFirmware;
};

// Options of ConverterBoard ("name", "version", "silentname", "serial", "hardware").
std::unique_ptr<Personality> makeVexoBoard(const BoardOptions& options, std::string* error);

} // namespace sim
