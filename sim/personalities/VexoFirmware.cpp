/*
 * Simulates the VEXO firmware download. A 256-byte page buffer held in registers is copied into a
 * 0x30000-byte external flash by writing a page number, and the page count is set separately. A
 * command word then copies the external image into the internal flash, but only after checking the
 * image's trailer. Read hooks recompute the page, external and internal CRCs on each read, and
 * write checks choose an exception code for bad values. Fault switches perturb the next CRC reads,
 * page or internal programming. install keeps one module per simulator in a registry of weak
 * pointers, while the hook closures hold the strong references.
 */
#include "sim/personalities/VexoFirmware.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace sim {

namespace {

constexpr std::uint8_t IllegalDataValue = 3;
constexpr std::uint8_t DeviceFailure = 4;
// The trailer occupies the last six bytes of the flash: a 2-byte CRC, high byte first, at 0x2FFFA,
// then a 4-byte length, low byte first, at 0x2FFFC.
constexpr std::size_t TrailerCrc = 0x2FFFA;
constexpr std::size_t TrailerLength = 0x2FFFC;

} // namespace

std::uint16_t BoardCrc16(const std::uint8_t* data, std::size_t count)
{
    // Uses the reflected polynomial 0xA001 with start value 0xFFFF and no final XOR, so an empty
    // input gives 0xFFFF.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            if (crc & 1)
                crc = static_cast<std::uint16_t>((crc >> 1) ^ 0xA001);
            else
                crc = static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

std::uint16_t VexoFirmware::ImageCrc(const std::vector<std::uint8_t>& flash, std::uint32_t length)
{
    // The length is clamped to the flash size. At or below 0x2FFFA the CRC field lies outside the
    // range, so the image is hashed directly without a copy.
    length = std::min<std::uint32_t>(length, static_cast<std::uint32_t>(flash.size()));
    if (length <= TrailerCrc)
        return BoardCrc16(flash.data(), length);
    // The program stores its CRC after computing it, so the CRC field counts as erased.
    std::vector<std::uint8_t> copy(flash.begin(), flash.begin() + length);
    copy[TrailerCrc] = 0xFF;
    // A length of 0x2FFFB reaches only the first CRC byte, so the second is blanked only when it
    // is in range.
    if (length > TrailerCrc + 1)
        copy[TrailerCrc + 1] = 0xFF;
    return BoardCrc16(copy.data(), copy.size());
}

VexoFirmware::VexoFirmware(Simulator& sim)
    : FSim(sim), FExternal(FlashSize, 0xFF), FInternal(FlashSize, 0xFF)
{
}

namespace {

// The module installed on each simulator, so that a second install (a test that also
// installs the VEXO personality) finds the one that is there. The hooks hold the
// modules; an entry expires with its simulator's hooks.
std::mutex RegistryMutex;
std::map<const Simulator*, std::weak_ptr<VexoFirmware>>& Registry()
{
    static std::map<const Simulator*, std::weak_ptr<VexoFirmware>> registry;
    return registry;
}

} // namespace

std::shared_ptr<VexoFirmware> VexoFirmware::install(Simulator& sim)
{
    // The simulator's lock is taken without the registry's (the personality installs the
    // module with the simulator locked), so the two locks never wait for each other.
    {
        std::lock_guard registryLock(RegistryMutex);
        auto& registry = Registry();
        for (auto it = registry.begin(); it != registry.end();) {
            // Expired entries are pruned before the lookup so that a new simulator at a destroyed
            // one's address does not match its dead entry.
            if (it->second.expired())
                it = registry.erase(it);
            else
                ++it;
        }
        if (auto found = registry.find(&sim); found != registry.end())
            return found->second.lock();
    }
    // The module is created and hooked outside the registry lock, since installHooks takes the
    // simulator's mutex.
    auto module = std::make_shared<VexoFirmware>(sim);
    // The module passes its own shared_ptr so that each hook lambda captures it and keeps it alive
    // as long as the hooks exist.
    module->installHooks(sim, module);
    std::lock_guard registryLock(RegistryMutex);
    Registry()[&sim] = module;
    return module;
}

std::vector<std::uint8_t> VexoFirmware::bufferBytes(Simulator& sim) const
{
    // Reads 128 registers as 256 bytes, high byte first: a register holding 0x1234 yields 0x12
    // then 0x34.
    const auto regs = sim.getRegisters(PageBuffer, PageSize / 2);
    std::vector<std::uint8_t> bytes(PageSize);
    for (std::size_t k = 0; k < regs.size(); ++k) {
        bytes[2 * k] = static_cast<std::uint8_t>(regs[k] >> 8);
        bytes[2 * k + 1] = static_cast<std::uint8_t>(regs[k]);
    }
    return bytes;
}

void VexoFirmware::installHooks(Simulator& sim, const std::shared_ptr<VexoFirmware>& self)
{
    std::lock_guard lock(sim.mutex());
    // Covers 60000..60133, and the command register starts at 0.
    sim.addRange(PageBuffer, RegisterCount);
    sim.setRegister(Command, 0);

    sim.addReadHook(PageCrc, 1, [self](Simulator& s, const ReadEvent&) {
        const auto bytes = self->bufferBytes(s);
        std::uint16_t crc = BoardCrc16(bytes.data(), bytes.size());
        // Each faulty read uses up one of the n set by failPageCrc. The XOR with 0x5555 makes the
        // reported value always differ from the true CRC.
        if (self->FFailPageCrc > 0) {
            --self->FFailPageCrc;
            crc ^= 0x5555;
        }
        s.setRegister(PageCrc, crc);
    });
    sim.addReadHook(ExternalCrc, 1, [self](Simulator& s, const ReadEvent&) {
        s.setRegister(ExternalCrc, ImageCrc(self->FExternal, std::uint32_t(self->FPageCount) * PageSize));
    });
    sim.addReadHook(InternalCrc, 1, [self](Simulator& s, const ReadEvent&) {
        s.setRegister(InternalCrc, ImageCrc(self->FInternal, self->FInternalLength));
    });

    sim.addWriteCheck(PageNumber, 1, [](Simulator&, const WriteEvent& w) -> std::uint8_t {
        // A write may start before 60129, so PageNumber - w.address selects its word; for example,
        // two registers written at 60128 use index 1. Pages 0..767 are accepted and anything else
        // gives exception 3.
        return w.values.at(w.address <= PageNumber ? PageNumber - w.address : 0) < Pages ? 0 : IllegalDataValue;
    });
    sim.addWriteHook(PageNumber, 1, [self](Simulator& s, const WriteEvent&) {
        // The page is read back after the write, and the buffer lands at page * 256, so page 3
        // starts at byte 768. Every write is logged, repeats included.
        const std::uint16_t page = s.getRegister(PageNumber);
        auto bytes = self->bufferBytes(s);
        if (self->FCorruptNextPage) {
            self->FCorruptNextPage = false;
            // One-shot fault: flips the lowest bit of byte 128, the middle of the page.
            bytes[PageSize / 2] ^= 0x01;
        }
        std::copy(bytes.begin(), bytes.end(), self->FExternal.begin() + std::size_t(page) * PageSize);
        self->FProgrammedPages.push_back(page);
    });

    sim.addWriteCheck(PageCount, 1, [](Simulator&, const WriteEvent& w) -> std::uint8_t {
        // Unlike the page number, a count may equal 768, because it is a number of pages rather
        // than an index.
        return w.values.at(w.address <= PageCount ? PageCount - w.address : 0) <= Pages ? 0 : IllegalDataValue;
    });
    sim.addWriteHook(PageCount, 1, [self](Simulator& s, const WriteEvent&) {
        // The stored count sets the length of the external CRC and the length that checkCommand
        // expects.
        self->FPageCount = s.getRegister(PageCount);
    });

    sim.addWriteCheck(Command, 1, [self](Simulator&, const WriteEvent& w) { return self->checkCommand(w); });
    sim.addWriteHook(Command, 1, [self](Simulator& s, const WriteEvent&) { self->startInternalProgramming(s); });
}

std::uint8_t VexoFirmware::checkCommand(const WriteEvent& w)
{
    // Any value other than 0xA55A is exception 3 before the trailer is even looked at.
    const std::uint16_t value = w.values.at(w.address <= Command ? Command - w.address : 0);
    if (value != ProgramCommand)
        return IllegalDataValue;
    // The board programs its internal flash only from a complete image: the trailer's
    // length must be the page count it was given and its CRC the image's own.
    const std::uint32_t length = std::uint32_t(FExternal[TrailerLength]) | (std::uint32_t(FExternal[TrailerLength + 1]) << 8) |
                                 (std::uint32_t(FExternal[TrailerLength + 2]) << 16) |
                                 (std::uint32_t(FExternal[TrailerLength + 3]) << 24);
    const std::uint16_t storedCrc = static_cast<std::uint16_t>((FExternal[TrailerCrc] << 8) | FExternal[TrailerCrc + 1]);
    // A page count of zero is always refused, whatever the trailer holds.
    if (FPageCount == 0 || length != std::uint32_t(FPageCount) * PageSize || storedCrc != ImageCrc(FExternal, length))
        return DeviceFailure;
    return 0;
}

void VexoFirmware::startInternalProgramming(Simulator& sim)
{
    // The command register is cleared, so reading it back afterwards gives 0.
    sim.setRegister(Command, 0);
    FInternal = FExternal;
    // The whole flash is copied, but the internal CRC covers only page count * 256 bytes.
    FInternalLength = std::uint32_t(FPageCount) * PageSize;
    if (FCorruptInternal) {
        FCorruptInternal = false;
        FInternal[0] ^= 0x01;
    }
    ++FInternalProgrammings;
    // The restart is simulated only over TCP and only with a nonzero reboot time.
    if (sim.transport() == Transport::Tcp && FRebootMs > 0) {
        sim.refuseConnections(FRebootMs);
        // Taken up by the server after this request's reply has gone out.
        if (FCloseOnReboot)
            sim.dropConnections();
    }
}

// Each setter and getter takes the simulator's mutex, because the hooks touch the same fields
// under that lock.
void VexoFirmware::setRebootTime(Millis ms)
{
    std::lock_guard lock(FSim.mutex());
    FRebootMs = ms;
}

void VexoFirmware::setCloseOnReboot(bool on)
{
    std::lock_guard lock(FSim.mutex());
    FCloseOnReboot = on;
}

void VexoFirmware::failPageCrc(int n)
{
    std::lock_guard lock(FSim.mutex());
    FFailPageCrc = n;
}

void VexoFirmware::corruptNextProgrammedPage()
{
    std::lock_guard lock(FSim.mutex());
    FCorruptNextPage = true;
}

void VexoFirmware::corruptInternalProgramming()
{
    std::lock_guard lock(FSim.mutex());
    FCorruptInternal = true;
}

// Returns a copy taken under the lock.
std::vector<std::uint8_t> VexoFirmware::externalFlash() const
{
    std::lock_guard lock(FSim.mutex());
    return FExternal;
}

std::vector<std::uint8_t> VexoFirmware::internalFlash() const
{
    std::lock_guard lock(FSim.mutex());
    return FInternal;
}

std::vector<std::uint8_t> VexoFirmware::pageBuffer() const
{
    std::lock_guard lock(FSim.mutex());
    return bufferBytes(FSim);
}

std::vector<std::uint16_t> VexoFirmware::programmedPages() const
{
    std::lock_guard lock(FSim.mutex());
    return FProgrammedPages;
}

std::uint16_t VexoFirmware::pageCount() const
{
    std::lock_guard lock(FSim.mutex());
    return FPageCount;
}

int VexoFirmware::internalProgrammings() const
{
    std::lock_guard lock(FSim.mutex());
    return FInternalProgrammings;
}

void VexoFirmware::setExternalFlash(const std::vector<std::uint8_t>& bytes, std::uint16_t pageCount)
{
    std::lock_guard lock(FSim.mutex());
    // The flash is reset to erased 0xFF and at most 0x30000 bytes are copied in. The page count is
    // stored as given, without the 0..768 check that the register write applies.
    FExternal.assign(FlashSize, 0xFF);
    std::copy_n(bytes.begin(), std::min(bytes.size(), FlashSize), FExternal.begin());
    FPageCount = pageCount;
}

} // namespace sim
