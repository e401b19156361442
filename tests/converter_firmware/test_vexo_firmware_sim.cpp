// The download registers of the simulated VEXO board, driven by libmodbus as a client
// (127.0.0.104:502): the page CRC register against the program's CRC routine, the
// flash pages, the checks of the page number, page count and command word, and the
// restart after internal programming.

#include "comm/ModbusCrc.h"
#include "sim/Simulator.h"
#include "sim/personalities/Vexo.h"
#include "sim/personalities/VexoFirmware.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <memory>
#include <random>
#include <vector>

using sim::VexoFirmware;

namespace {

// Loopback address the simulator listens on in SetUp and that Connect dials on port 502.
constexpr const char* Address = "127.0.0.104";

// Closes the link before freeing the context, so resetting a Modbus handle releases both the
// socket and the libmodbus context, as TearDown and the restart test rely on.
struct ModbusDeleter {
    void operator()(modbus_t* ctx) const
    {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
using Modbus = std::unique_ptr<modbus_t, ModbusDeleter>;

// Returns null if the context cannot be created or the connect fails; the unique_ptr still closes
// and frees a half-made context on that path. The two-second response timeout makes a silent board
// fail a call instead of hanging it.
Modbus Connect()
{
    Modbus ctx(modbus_new_tcp(Address, 502));
    if (!ctx)
        return nullptr;
    modbus_set_slave(ctx.get(), 255);
    modbus_set_response_timeout(ctx.get(), 2, 0);
    if (modbus_connect(ctx.get()) != 0)
        return nullptr;
    return ctx;
}

// Deterministic for a given seed, so a failing case reproduces; each byte is the low eight bits of
// one mt19937 output.
std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

// Sends a page as the program does: two writes of 64 registers, high byte first.
bool SendPage(modbus_t* ctx, const std::uint8_t* page)
{
    // Register k takes bytes 2k and 2k+1 with the first byte high, so bytes 0x12, 0x34 become
    // 0x1234; the page succeeds only if both 64-register writes report 64 registers written.
    std::uint16_t regs[128];
    for (int k = 0; k < 128; ++k)
        regs[k] = static_cast<std::uint16_t>((page[2 * k] << 8) | page[2 * k + 1]);
    return modbus_write_registers(ctx, VexoFirmware::PageBuffer, 64, regs) == 64 &&
           modbus_write_registers(ctx, VexoFirmware::PageBuffer + 64, 64, regs + 64) == 64;
}

// A failed read is recorded as a non-fatal failure with the libmodbus error text, and 0 is
// returned so the test goes on.
std::uint16_t ReadRegister(modbus_t* ctx, std::uint16_t address)
{
    std::uint16_t v = 0;
    EXPECT_EQ(modbus_read_registers(ctx, address, 1, &v), 1) << modbus_strerror(errno);
    return v;
}

class VexoFirmwareSim : public ::testing::Test {
protected:
    // Both personalities are installed before TCP starts, so the first connection already sees the
    // download registers; a failed ASSERT here skips the test body.
    void SetUp() override
    {
        sim.install<sim::VexoBoard>();
        fw = VexoFirmware::install(sim);
        std::string err;
        ASSERT_TRUE(sim.startTcp(Address, 502, &err)) << err;
        ctx = Connect();
        ASSERT_TRUE(ctx) << modbus_strerror(errno);
    }
    // Undone in reverse order: client link first, then the firmware handle, then the simulator.
    void TearDown() override
    {
        ctx.reset();
        fw.reset();
        sim.stop();
    }

    sim::Simulator sim;
    // Lets the tests read the board side directly (page buffer, flashes, counters) next to what
    // Modbus reports.
    std::shared_ptr<VexoFirmware> fw;
    Modbus ctx;
};

} // namespace

// Lengths 0 and 4096 cover the empty and whole buffer; the nine ASCII digits are the usual CRC
// check string, whose CRC-16/MODBUS value is 0x4B37.
TEST(VexoFirmwareCrc, BoardRoutineAgreesWithTheProgram)
{
    const auto data = RandomBytes(4096, 7);
    for (std::size_t n : {0u, 1u, 9u, 256u, 4096u})
        EXPECT_EQ(sim::BoardCrc16(data.data(), n), CalcCrc16(data.data(), n)) << n;
    const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(sim::BoardCrc16(check, 9), 0x4B37);
}

// A 0x30000-byte length reaches the CRC field at 0x2FFFA–0x2FFFB, which must count as 0xFF; with
// 0x200 the range stops before the field and the plain CRC applies.
TEST(VexoFirmwareCrc, FullImageCrcTakesTheCrcFieldAsErased)
{
    auto flash = RandomBytes(VexoFirmware::FlashSize, 8);
    auto erased = flash;
    erased[0x2FFFA] = erased[0x2FFFB] = 0xFF;
    EXPECT_EQ(VexoFirmware::ImageCrc(flash, 0x30000), CalcCrc16(erased.data(), erased.size()));
    EXPECT_EQ(VexoFirmware::ImageCrc(flash, 0x200), CalcCrc16(flash.data(), 0x200));
}

// Writing PageNumber 5 stores the buffer at byte offset 5 * 256 = 1280 of external flash. 768
// pages of 256 bytes fill 0x30000 bytes, so 768 is the first refused page number.
TEST_F(VexoFirmwareSim, PageCrcAndProgramming)
{
    const auto page = RandomBytes(256, 1);
    ASSERT_TRUE(SendPage(ctx.get(), page.data()));
    EXPECT_EQ(fw->pageBuffer(), page);
    EXPECT_EQ(ReadRegister(ctx.get(), VexoFirmware::PageCrc), CalcCrc16(page.data(), 256));

    ASSERT_EQ(modbus_write_register(ctx.get(), VexoFirmware::PageNumber, 5), 1);
    const auto flash = fw->externalFlash();
    EXPECT_TRUE(std::equal(page.begin(), page.end(), flash.begin() + 5 * 256));
    EXPECT_EQ(fw->programmedPages(), (std::vector<std::uint16_t>{5}));

    // Out of range: refused with "illegal data value", nothing stored.
    EXPECT_EQ(modbus_write_register(ctx.get(), VexoFirmware::PageNumber, 768), -1);
    EXPECT_EQ(errno, EMBXILVAL);
    EXPECT_EQ(modbus_write_register(ctx.get(), VexoFirmware::PageCount, 769), -1);
    EXPECT_EQ(errno, EMBXILVAL);
    // Still one page: the refused writes stored nothing.
    EXPECT_EQ(fw->programmedPages().size(), 1u);
}

// The trailer holds the length little-endian at 0x2FFFC (00 02 00 00 = 0x200) and the CRC high
// byte first at 0x2FFFA. The 0x10 bytes after the random data stay 0xFF and are inside the CRC.
TEST_F(VexoFirmwareSim, CommandChecksTheTrailerBeforeProgramming)
{
    // Two pages of image and the trailer page: length 0x200, CRC of the first 0x200 bytes.
    auto image = std::vector<std::uint8_t>(VexoFirmware::FlashSize, 0xFF);
    const auto data = RandomBytes(0x1F0, 2);
    std::copy(data.begin(), data.end(), image.begin());
    image[0x2FFFC] = 0x00;
    image[0x2FFFD] = 0x02;
    image[0x2FFFE] = image[0x2FFFF] = 0x00;
    const std::uint16_t crc = CalcCrc16(image.data(), 0x200);
    image[0x2FFFA] = static_cast<std::uint8_t>(crc >> 8);
    image[0x2FFFB] = static_cast<std::uint8_t>(crc);

    // Pages 0 and 1 carry the 0x200 image bytes; page 767 starts at 0x2FF00 and carries the
    // trailer.
    for (std::uint16_t page : {0, 1, 767}) {
        ASSERT_TRUE(SendPage(ctx.get(), image.data() + page * 256));
        ASSERT_EQ(modbus_write_register(ctx.get(), VexoFirmware::PageNumber, page), 1);
    }
    // A page count that does not match the trailer: the board refuses to program.
    ASSERT_EQ(modbus_write_register(ctx.get(), VexoFirmware::PageCount, 3), 1);
    // A count of 3 does not match 0x200 bytes, which is 2 pages, so the command gets a
    // slave-device-failure exception.
    EXPECT_EQ(modbus_write_register(ctx.get(), VexoFirmware::Command, VexoFirmware::ProgramCommand), -1);
    EXPECT_EQ(errno, EMBXSFAIL);
    ASSERT_EQ(modbus_write_register(ctx.get(), VexoFirmware::PageCount, 2), 1);
    // Once the count matches, ExternalCrc reports the CRC stored in the trailer.
    EXPECT_EQ(ReadRegister(ctx.get(), VexoFirmware::ExternalCrc), crc);
    // Another command word is no command.
    EXPECT_EQ(modbus_write_register(ctx.get(), VexoFirmware::Command, 1), -1);
    EXPECT_EQ(errno, EMBXILVAL);
    EXPECT_EQ(fw->internalProgrammings(), 0);
    // With no programming done, InternalCrc reads 0xFFFF.
    EXPECT_EQ(ReadRegister(ctx.get(), VexoFirmware::InternalCrc), 0xFFFF);

    ASSERT_EQ(modbus_write_register(ctx.get(), VexoFirmware::Command, VexoFirmware::ProgramCommand), 1);
    EXPECT_EQ(fw->internalProgrammings(), 1);
    EXPECT_EQ(ReadRegister(ctx.get(), VexoFirmware::InternalCrc), crc);
    EXPECT_TRUE(fw->internalFlash() == fw->externalFlash());
}

// The image is loaded straight into external flash with a count of 1, matching its length of
// 0x100, so no pages travel over Modbus.
TEST_F(VexoFirmwareSim, RestartAfterProgrammingClosesAndRefusesTheLink)
{
    auto image = std::vector<std::uint8_t>(VexoFirmware::FlashSize, 0xFF);
    image[0x2FFFC] = 0x00;   // length 0x100, little-endian
    image[0x2FFFD] = 0x01;
    image[0x2FFFE] = image[0x2FFFF] = 0x00;
    const std::uint16_t crc = CalcCrc16(image.data(), 0x100);
    image[0x2FFFA] = static_cast<std::uint8_t>(crc >> 8);
    image[0x2FFFB] = static_cast<std::uint8_t>(crc);
    fw->setExternalFlash(image, 1);
    fw->setRebootTime(60000);
    fw->setCloseOnReboot(true);
    EXPECT_EQ(ReadRegister(ctx.get(), VexoFirmware::ExternalCrc), crc);
    EXPECT_EQ(fw->pageCount(), 1);

    // The reply to the command still arrives; then the link is gone and stays refused.
    ASSERT_EQ(modbus_write_register(ctx.get(), VexoFirmware::Command, VexoFirmware::ProgramCommand), 1)
        << modbus_strerror(errno) << "\n" << sim.log().describe();
    // Polls every 2 ms, for at most 3 s, until the simulator has dropped every connection.
    const auto start = std::chrono::steady_clock::now();
    while (sim.connectionCount() > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(sim.connectionCount(), 0u);
    std::uint16_t v = 0;
    // The old context fails, and a fresh connect is refused while the board restarts.
    EXPECT_EQ(modbus_read_registers(ctx.get(), VexoFirmware::InternalCrc, 1, &v), -1);
    ctx.reset();
    Modbus again(modbus_new_tcp(Address, 502));
    ASSERT_TRUE(again);
    EXPECT_NE(modbus_connect(again.get()), 0);
}
