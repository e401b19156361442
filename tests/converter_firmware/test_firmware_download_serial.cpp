// The firmware download engine against the VEXO simulator over Modbus RTU on a
// pseudo-terminal: the status memo of the small image with the serial pause, and a
// full-length image whose 768 pages end up in the converter's flash.

#include "converter/FirmwareDownload.h"
#include "sim/Simulator.h"
#include "sim/personalities/Vexo.h"
#include "sim/personalities/VexoFirmware.h"
#include "tests/converter_firmware/DownloadHarness.h"
#include "tests/converter_firmware/HexFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using fwtest::Pump;
using hexfiles::ScratchDir;
using pellix::TDownloadState;

namespace {

// HexText builds an Intel HEX text that covers bytes 0 up to end with data drawn from a Mersenne
// Twister seeded by seed, so a seed always gives the same file. A linear address record opens each
// 64 KiB block, including the one at 0. Example: end 0x1F0 gives Linear(0), fifteen 32-byte
// records and one 16-byte record, then the end-of-file record.
std::string HexText(std::uint32_t end, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::string> lines;
    for (std::uint32_t at = 0; at < end;) {
        if ((at & 0xFFFF) == 0)
            lines.push_back(hexfiles::Linear(static_cast<std::uint16_t>(at >> 16)));
        // A record holds at most 32 bytes, never more than is left, and never crosses a 64 KiB
        // boundary, because the 16-bit record address only reaches the next linear record.
        const std::uint32_t n = std::min<std::uint32_t>({32, end - at, 0x10000 - (at & 0xFFFF)});
        std::vector<std::uint8_t> data(n);
        for (auto& b : data)
            b = static_cast<std::uint8_t>(rng());
        lines.push_back(hexfiles::Data(static_cast<std::uint16_t>(at & 0xFFFF), data));
        at += n;
    }
    lines.push_back(hexfiles::Eof());
    return hexfiles::Join(lines);
}

// The fixture installs the VEXO board and its firmware personality, opens the pseudo-terminal, and
// waits for the window's client to identify the converter once; SetUp stops the test if the
// terminal fails or no identification arrives.
class SerialDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.install<sim::VexoBoard>();
        fw = sim::VexoFirmware::install(sim);
        std::string err;
        ASSERT_TRUE(sim.startPty(&err)) << err;
        ::setenv("COM4", sim.slavePath().c_str(), 1);
        win = fwtest::Window::Serial(loop, 4);
        win->Client->Open();
        ASSERT_TRUE(Pump(loop, [&] { return win->Identifications == 1; })) << "no identification";
    }

    void TearDown() override
    {
        // Teardown runs in reverse: the window and the firmware handle go before the simulator is
        // stopped.
        win.reset();
        fw.reset();
        sim.stop();
        ::unsetenv("COM4");
    }

    // WaitFor pumps the virtual loop until some memo line equals line, giving up after realMs of
    // real time.
    bool WaitFor(const std::string& line, int realMs = 10000)
    {
        return Pump(loop, [&] { return win->MemoHas(line); }, realMs);
    }

    platform::VirtualEventLoop loop;
    sim::Simulator sim;
    std::shared_ptr<sim::VexoFirmware> fw;
    std::unique_ptr<fwtest::Window> win;
    ScratchDir dir;
};

} // namespace

TEST_F(SerialDownload, SmallImageMemoLineForLine)
{
    // 0x1F0 bytes round up to two pages, and the trailer page 767 makes three, so the progress
    // maximum is 3 × 100 = 300.
    const std::string file = dir.write("small.hex", HexText(0x1F0, 11));
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(file));
    EXPECT_EQ(win->ProgressMax, 300);
    ASSERT_TRUE(WaitFor("Waiting..."));
    EXPECT_EQ(win->Download->State(), TDownloadState::PauseSerial);
    EXPECT_EQ(win->Progress, 300);
    EXPECT_TRUE(win->StopEnabled);   // over a serial line Stop stays usable in the pause
    EXPECT_TRUE(win->Client->IsActive());
    // One step short of 10000 the pause is still running, so the last memo line is unchanged; the
    // final step of 1 ends it.
    loop.advance(9999);
    EXPECT_EQ(win->LastLine(), "Waiting...");
    loop.advance(1);
    ASSERT_TRUE(Pump(loop, [&] { return !win->Download->Running(); }));
    EXPECT_EQ(win->Memo, (std::vector<std::string>{
                             "Reading HEX File...OK!",
                             "0x00000000-0x000000FF...", "Checking FLASH Page CRC...OK!", "Programming FLASH Page...OK!",
                             "0x00000100-0x000001FF...", "Checking FLASH Page CRC...OK!", "Programming FLASH Page...OK!",
                             "0x0002FF00-0x0002FFFF...", "Checking FLASH Page CRC...OK!", "Programming FLASH Page...OK!",
                             "Sending FLASH Pages...OK!", "Checking External FLASH CRC...OK!",
                             "Programming Internal FLASH...OK!", "Waiting...OK!", "Checking Internal FLASH CRC...OK!",
                             "Download Complete!"}));
    // Only the two data pages and the trailer page 767 are programmed.
    EXPECT_EQ(fw->programmedPages(), (std::vector<std::uint16_t>{0, 1, 767}));
    EXPECT_EQ(win->Identifications, 1);
    EXPECT_EQ(win->Disconnects, 0);
    EXPECT_EQ(win->IntCrc, win->ProgramCrc);
    EXPECT_TRUE(win->DownloadEnabled);
    EXPECT_FALSE(win->StopEnabled);
}

// Stop pressed during the serial pause does not cut the pause short: it still ends with
// "Waiting...OK!", and the download then stops before the internal flash CRC register is read.
TEST_F(SerialDownload, StopInThePauseEndsTheDownloadAfterIt)
{
    const std::string file = dir.write("small.hex", HexText(0x100, 12));
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(file));
    ASSERT_TRUE(WaitFor("Waiting..."));
    win->Download->StopVrDemoButtonClick();
    loop.advance(10000);
    EXPECT_EQ(win->Memo[win->Memo.size() - 2], "Waiting...OK!");
    EXPECT_EQ(win->LastLine(), "Download Stopped!");
    EXPECT_FALSE(win->Running);
    EXPECT_EQ(sim.log().readsOf(pellix::download_reg::InternalCrc), 0u);
}

TEST_F(SerialDownload, FullLengthImage)
{
    // 0x2FFFA bytes fill the image up to the CRC field, so all 768 pages are sent and the progress
    // reaches 768 × 100 = 76800.
    const std::string file = dir.write("full.hex", HexText(0x2FFFA, 13));
    auto image = pellix::LoadHexImage(file);
    ASSERT_TRUE(image);
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(file));
    ASSERT_TRUE(WaitFor("Waiting...", 240000)) << win->LastLine();
    EXPECT_EQ(win->Progress, 76800);
    EXPECT_EQ(fw->programmedPages().size(), 768u);
    // The converter's external flash must equal the image the loader builds from the same file,
    // trailer included.
    EXPECT_TRUE(fw->externalFlash() == image->Bytes);
    loop.advance(10000);
    ASSERT_TRUE(Pump(loop, [&] { return !win->Download->Running(); }));
    EXPECT_EQ(win->LastLine(), "Download Complete!");
}
