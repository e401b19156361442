/*
 * Builds the VEXO converter personality on top of ConverterBoard. install adds the MAC,
 * address-range, board-information, running-time and debug registers around the base install, then
 * attaches the firmware download module. copyStaticToCurrent extends the base copy by mirroring
 * the static MAC (28..30) into the current MAC (31..33).
 */
#include "sim/personalities/Vexo.h"

#include "sim/Simulator.h"
#include "sim/personalities/VexoFirmware.h"

namespace sim {

VexoBoard::VexoBoard(VexoOptions options) : ConverterBoard(options.converter), FVexo(std::move(options)) {}

void VexoBoard::copyStaticToCurrent(Simulator& sim) {
    ConverterBoard::copyStaticToCurrent(sim);
    // The MAC copy is skipped unless all of 28..33 exist in the simulator.
    if (sim.existsAll(28, 6)) sim.setRegisters(31, sim.getRegisters(28, 3));
}

void VexoBoard::install(Simulator& sim) {
    std::lock_guard lock(sim.mutex());
    const VexoOptions& v = FVexo;
    // The MAC must be in place before ConverterBoard::install runs, because that install copies
    // the static MAC into the current one.
    sim.addRange(28, 37);   // 28..64
    // The 48-bit MAC is split into three words, highest first: 0x001A2B3C4D5E gives 0x001A,
    // 0x2B3C, 0x4D5E.
    sim.setRegisters(28, {static_cast<std::uint16_t>(v.mac >> 32 & 0xFFFF), static_cast<std::uint16_t>(v.mac >> 16 & 0xFFFF),
                          static_cast<std::uint16_t>(v.mac & 0xFFFF)});
    ConverterBoard::install(sim);   // also copies the static MAC into the current one
    sim.setRegister(34, v.minAddress);
    sim.setRegister(35, v.maxAddress);
    sim.setRegister(38, v.resetCause);
    sim.setRegister(39, v.flashStatus);
    sim.setRegister(42, v.tasks);
    sim.setRegister(43, v.linkSpeed);
    sim.setRegister(44, v.linkStatus);
    setText(sim, 45, 10, v.flashManufacturer);
    setText(sim, 55, 10, v.flashType);

    // The running time counts on from the moment the board was installed.
    Millis start = steadyNowMs();
    std::uint32_t base = v.osTimeMs;
    sim.addReadHook(40, 2, [start, base](Simulator& s, const ReadEvent&) {
        // Elapsed steady-clock milliseconds are added to the start value in 32-bit unsigned
        // arithmetic, so the count wraps modulo 2^32.
        auto t = static_cast<std::uint32_t>(base + static_cast<std::uint32_t>(steadyNowMs() - start));
        // The high word goes to 40 and the low word to 41, recomputed on each read of that pair.
        s.setRegisters(40, {static_cast<std::uint16_t>(t >> 16), static_cast<std::uint16_t>(t & 0xFFFF)});
    });

    sim.addRange(65450, 20);
    // Register 65450 + n starts as n * 100; 65451 is then overwritten with -2.
    for (std::uint16_t n = 0; n < 20; ++n) sim.setRegister(static_cast<std::uint16_t>(65450 + n), static_cast<std::uint16_t>(n * 100));
    sim.setSigned(65451, -2);

    // Firmware download registers 60000..60133 (VexoFirmware::install(sim) finds the module).
    FFirmware = VexoFirmware::install(sim);
}

std::unique_ptr<Personality> makeVexoBoard(const BoardOptions& options, std::string* error) {
    VexoOptions o;
    // Only the converter options come from the command line; every VEXO-specific field keeps its
    // default.
    if (!parseConverterOptions(options, o.converter, error)) return nullptr;
    return std::make_unique<VexoBoard>(o);
}

} // namespace sim
