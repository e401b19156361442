#pragma once
// The firmware download registers of the VEXO converter board, as a module that the
// VEXO personality (or a test on a bare Simulator) installs:
//
//   auto fw = sim::VexoFirmware::install(sim);       // registers 60000..60133 and hooks
//   fw->setRebootTime(3000);                          // Ethernet link refused 3 s after
//                                                     // internal programming starts
//   ... run a download ...
//   EXPECT_EQ(fw->externalFlash(), image);            // 0x30000 bytes
//
// Registers (unit checks are the personality's):
//   60000..60127  page buffer, 256 bytes; byte 2k is the high byte of register 60000 + k
//   60128         read: CRC-16/MODBUS of the page buffer (the board's own bit-by-bit routine)
//   60129         write: external flash page (0..767) that receives the page buffer
//   60130         write: number of pages of the image (0..768)
//   60131         read: CRC of the image in external flash (the first count x 256 bytes)
//   60132         read: CRC of the internal flash (the image it was last programmed with)
//   60133         write: ProgramCommand starts the internal programming; refused with
//                 exception 4 when the trailer of the external image does not match
//                 (length = count x 256, stored CRC = the image's CRC), with exception 3
//                 for another value
//
// The image CRC is computed as the program computes it: over the image with 0xFF 0xFF in
// the CRC field of the trailer (0x2FFFA), which matters only for a full-length image.
//
// The module's state is guarded by the simulator's mutex; every method locks it, so
// call them only while the simulator lives.

#include "sim/Simulator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sim {

// CRC-16/MODBUS computed bit by bit, as a small board does it.
std::uint16_t BoardCrc16(const std::uint8_t* data, std::size_t count);

class VexoFirmware {
public:
    static constexpr std::uint16_t PageBuffer = 60000;
    static constexpr std::uint16_t PageCrc = 60128;
    static constexpr std::uint16_t PageNumber = 60129;
    static constexpr std::uint16_t PageCount = 60130;
    static constexpr std::uint16_t ExternalCrc = 60131;
    static constexpr std::uint16_t InternalCrc = 60132;
    static constexpr std::uint16_t Command = 60133;
    static constexpr std::uint16_t RegisterCount = 134;
    // The command word that starts the internal programming (the program sends the same).
    static constexpr std::uint16_t ProgramCommand = 0xA55A;

    static constexpr std::size_t FlashSize = 0x30000;
    static constexpr std::size_t PageSize = 256;
    static constexpr std::size_t Pages = FlashSize / PageSize;

    // Adds the registers and hooks to sim; the hooks keep the module alive. On a
    // simulator that has the module already (the VEXO personality installs it), returns
    // that one. A module must not outlive its simulator.
    static std::shared_ptr<VexoFirmware> install(Simulator& sim);

    explicit VexoFirmware(Simulator& sim);

    // --- behaviour ---------------------------------------------------------------------
    // Over TCP: once internal programming starts the board restarts and refuses new
    // connections for this long (0: no restart). Default 0.
    void setRebootTime(Millis ms);
    // Over TCP: the board also closes the open connections when it restarts, shortly
    // after its reply to the command (the program is expected to close first).
    void setCloseOnReboot(bool on);

    // --- faults --------------------------------------------------------------------------
    // The next n page CRC reads report a CRC that differs from the buffer's.
    void failPageCrc(int n);
    // A flash write fault: the next page programmed into external flash gets one byte wrong.
    void corruptNextProgrammedPage();
    // The next internal programming gets one byte wrong.
    void corruptInternalProgramming();

    // --- inspection ----------------------------------------------------------------------
    std::vector<std::uint8_t> externalFlash() const;
    std::vector<std::uint8_t> internalFlash() const;
    std::vector<std::uint8_t> pageBuffer() const;
    // Page numbers written to 60129, in order.
    std::vector<std::uint16_t> programmedPages() const;
    std::uint16_t pageCount() const;
    int internalProgrammings() const;
    // Sets the whole external flash (e.g. a board that already holds an image).
    void setExternalFlash(const std::vector<std::uint8_t>& bytes, std::uint16_t pageCount);

    // CRC of the first pageCount pages of an image, the CRC field read as 0xFF 0xFF.
    static std::uint16_t ImageCrc(const std::vector<std::uint8_t>& flash, std::uint32_t length);

private:
    void installHooks(Simulator& sim, const std::shared_ptr<VexoFirmware>& self);
    std::vector<std::uint8_t> bufferBytes(Simulator& sim) const;
    std::uint8_t checkCommand(const WriteEvent& w);
    void startInternalProgramming(Simulator& sim);

    Simulator& FSim;
    std::vector<std::uint8_t> FExternal;
    std::vector<std::uint8_t> FInternal;
    std::uint32_t FInternalLength = 0;
    std::uint16_t FPageCount = 0;
    std::vector<std::uint16_t> FProgrammedPages;
    int FInternalProgrammings = 0;
    Millis FRebootMs = 0;
    bool FCloseOnReboot = false;
    int FFailPageCrc = 0;
    bool FCorruptNextPage = false;
    bool FCorruptInternal = false;
};

} // namespace sim
