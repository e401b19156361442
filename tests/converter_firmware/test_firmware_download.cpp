// The firmware download engine against the VEXO simulator over Modbus TCP (loopback
// 127.0.0.90..99): the status memo, pages and page numbers, the progress, the image in
// the converter's flash, the Ethernet pause, Stop, every failure row, Get Flash CRC.
// Virtual time: the 10 s pause and the 3 s time-outs pass only when a test advances them.

#include "converter/FirmwareDownload.h"
#include "sim/Simulator.h"
#include "sim/personalities/Vexo.h"
#include "sim/personalities/VexoFirmware.h"
#include "tests/converter_firmware/DownloadHarness.h"
#include "tests/converter_firmware/HexFiles.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <thread>

using fwtest::Pump;
using hexfiles::ScratchDir;
using pellix::TDownloadState;

namespace {

// A file whose data cover [0, end) in 32-byte records (random bytes), with linear
// address records where needed.
std::string HexText(std::uint32_t end, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::string> lines;
    std::uint32_t base = 0;
    for (std::uint32_t at = 0; at < end;) {
        // A linear address record opens the file and follows each 64 KiB boundary, carrying the
        // upper 16 bits of the address; the data records then give only the low 16 bits.
        if ((at & 0xFFFF0000u) != base || at == 0) {
            base = at & 0xFFFF0000u;
            lines.push_back(hexfiles::Linear(static_cast<std::uint16_t>(base >> 16)));
        }
        // A record takes at most 32 bytes and never crosses a 64 KiB boundary; for end 0x1F0 that
        // is fifteen records of 32 bytes and one of 16.
        const std::uint32_t n = std::min<std::uint32_t>({32, end - at, 0x10000 - (at & 0xFFFF)});
        std::vector<std::uint8_t> data(n);
        for (auto& b : data)
            b = static_cast<std::uint8_t>(rng());
        lines.push_back(hexfiles::Data(static_cast<std::uint16_t>(at - base), data));
        at += n;
    }
    lines.push_back(hexfiles::Eof());
    return hexfiles::Join(lines);
}

// Waits (real time) until the converter at address:502 refuses connections, so that the
// program's next attempt meets the restart and not the moment before it.
bool WaitUntilRefused(const std::string& address, int realMs = 5000)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(502);
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(realMs)) {
        // A new socket is made for each attempt; on loopback, connect fails at once with
        // ECONNREFUSED when nothing listens on the port.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        // errno is saved before close, which may change it.
        const int err = errno;
        ::close(fd);
        if (rc != 0 && err == ECONNREFUSED)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<std::uint8_t> Page(const std::vector<std::uint8_t>& bytes, std::size_t page)
{
    // The 256 bytes of the given page, starting at byte page * 256.
    return {bytes.begin() + page * 256, bytes.begin() + (page + 1) * 256};
}

// The memo for a file with data in pages 0 and 1: those two pages and page 767 each go through the
// CRC check and programming, then come the external check, the internal programming, the pause and
// the internal check.
const std::vector<std::string> SmallDownloadMemo{
    "Reading HEX File...OK!",
    "0x00000000-0x000000FF...", "Checking FLASH Page CRC...OK!", "Programming FLASH Page...OK!",
    "0x00000100-0x000001FF...", "Checking FLASH Page CRC...OK!", "Programming FLASH Page...OK!",
    "0x0002FF00-0x0002FFFF...", "Checking FLASH Page CRC...OK!", "Programming FLASH Page...OK!",
    "Sending FLASH Pages...OK!", "Checking External FLASH CRC...OK!", "Programming Internal FLASH...OK!",
    "Waiting...OK!", "Checking Internal FLASH CRC...OK!", "Download Complete!"};

class TcpDownload : public ::testing::Test {
protected:
    // Its assertions return only from this helper, which is why the tests call it inside
    // ASSERT_NO_FATAL_FAILURE.
    void Start(const std::string& address)
    {
        // The board and its firmware personality are installed before the listener starts, so the
        // first connection already meets them.
        sim.install<sim::VexoBoard>();
        fw = sim::VexoFirmware::install(sim);
        std::string err;
        ASSERT_TRUE(sim.startTcp(address, 502, &err)) << err;
        win = fwtest::Window::Tcp(loop, address);
        win->Client->Open();
        // The window identifies the converter on every connect; the first identification is the
        // sign that the link is ready for a download.
        ASSERT_TRUE(Pump(loop, [&] { return win->Identifications == 1; })) << "no identification";
        small = dir.write("small.hex", HexText(0x1F0, 1));
    }

    void TearDown() override
    {
        // The window, and its client with it, go before the firmware and the simulator stop.
        win.reset();
        fw.reset();
        sim.stop();
    }

    bool WaitFor(const std::string& line, int realMs = 10000)
    {
        return Pump(loop, [&] { return win->MemoHas(line); }, realMs);
    }

    // Lets the stale traffic of an ended download arrive (or not) before checks.
    void Settle()
    {
        // The condition never holds, so this always pumps the full 200 ms of real time; virtual
        // time stays put, so no time-out fires meanwhile.
        Pump(loop, [] { return false; }, 200);
    }

    // Advances the pause and lets the link come back and the download finish.
    void FinishAfterPause()
    {
        // 10000 virtual ms is the whole pause; the reconnection and the rest of the download then
        // run in real time.
        loop.advance(10000);
        ASSERT_TRUE(Pump(loop, [&] { return !win->Download->Running(); }))
            << ::testing::PrintToString(win->Memo);
    }

    platform::VirtualEventLoop loop;
    sim::Simulator sim;
    std::shared_ptr<sim::VexoFirmware> fw;
    std::unique_ptr<fwtest::Window> win;
    ScratchDir dir;
    std::string small;
};

} // namespace

TEST_F(TcpDownload, SmallImageMemoPagesProgressAndPause)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.90"));
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    // 100 for each page sent: pages 0, 1 and 767 give 300.
    EXPECT_EQ(win->ProgressMax, 300);
    // The program CRC label already shows the loaded image's CRC when the click returns.
    EXPECT_EQ(win->ProgramCrc, pellix::ProgramCrcText(win->Download->ProgramCrc()));
    EXPECT_TRUE(win->StopEnabled);
    EXPECT_FALSE(win->DownloadEnabled);
    EXPECT_TRUE(win->Running);
    EXPECT_TRUE(win->StopwatchRunning);

    // The pause: the link is closed inside the reply and stays closed for 10 s.
    ASSERT_TRUE(WaitFor("Waiting..."));
    EXPECT_EQ(win->Download->State(), TDownloadState::PauseEthernet);
    EXPECT_EQ(win->Progress, 300);
    // The program closed the link itself: one disconnect, and no reconnect yet.
    EXPECT_FALSE(win->Client->IsActive());
    EXPECT_EQ(win->Disconnects, 1);
    EXPECT_FALSE(win->StopEnabled);
    EXPECT_FALSE(win->DownloadEnabled);
    EXPECT_TRUE(win->Running);
    // One millisecond short of the pause leaves the line unfinished and makes no second
    // connection.
    loop.advance(9999);
    EXPECT_EQ(win->LastLine(), "Waiting...");
    EXPECT_EQ(win->Connects, 1);

    // After it the link opens again and the identification resumes the download; the
    // buttons stay as the pause left them until the internal CRC check ends it.
    bool stopAtInternalCheck = true, downloadAtInternalCheck = true;
    win->OnLine = [&](const std::string& line) {
        if (line == "Checking Internal FLASH CRC...") {
            stopAtInternalCheck = win->StopEnabled;
            downloadAtInternalCheck = win->DownloadEnabled;
        }
    };
    // The last millisecond reopens the link, and the line is completed within this advance.
    loop.advance(1);
    EXPECT_TRUE(win->MemoHas("Waiting...OK!"));
    ASSERT_TRUE(WaitFor("Download Complete!")) << ::testing::PrintToString(win->Memo);
    EXPECT_EQ(win->Connects, 2);
    EXPECT_EQ(win->Identifications, 2);
    EXPECT_EQ(win->Memo, SmallDownloadMemo);
    win->OnLine = nullptr;
    EXPECT_FALSE(stopAtInternalCheck);
    EXPECT_FALSE(downloadAtInternalCheck);

    EXPECT_EQ(fw->programmedPages(), (std::vector<std::uint16_t>{0, 1, 767}));
    EXPECT_EQ(sim.log().writesTo(pellix::download_reg::PageCount), (std::vector<std::uint16_t>{2}));
    EXPECT_EQ(sim.log().writesTo(pellix::download_reg::Command),
              (std::vector<std::uint16_t>{pellix::InternalProgramCommand}));
    // The program's command value and the simulator's must match; this is checked at compile time.
    static_assert(pellix::InternalProgramCommand == sim::VexoFirmware::ProgramCommand);
    auto image = pellix::LoadHexImage(small);
    ASSERT_TRUE(image);
    const auto flash = fw->externalFlash();
    // Each programmed page must hold the same bytes as the loaded image at that page.
    for (std::size_t page : {0u, 1u, 767u})
        EXPECT_EQ(Page(flash, page), Page(image->Bytes, page)) << "page " << page;
    EXPECT_EQ(fw->internalProgrammings(), 1);

    EXPECT_EQ(win->Progress, 300);
    EXPECT_EQ(win->IntCrc, win->ProgramCrc);
    EXPECT_EQ(win->ExtCrc, win->ProgramCrc);
    EXPECT_FALSE(win->StopEnabled);
    EXPECT_TRUE(win->DownloadEnabled);
    EXPECT_FALSE(win->Running);
    EXPECT_FALSE(win->StopwatchRunning);
    // The engine drops the loaded image at the end, so a new download reads the file again.
    EXPECT_FALSE(win->Download->HoldsImage());
    EXPECT_EQ(win->Download->State(), TDownloadState::Idle);
    // No good-reply handler is left in the window's record, while a time-out handler is.
    EXPECT_FALSE(win->Functions.OnGoodReply);
    ASSERT_TRUE(win->Functions.OnReplyTimeout);

    // A second download loads the file again and starts from nothing.
    const std::size_t before = win->Memo.size();
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    EXPECT_EQ(win->Memo[before], "Reading HEX File...OK!");
    EXPECT_EQ(win->IntCrc, "");
    EXPECT_EQ(win->ExtCrc, "");
    EXPECT_EQ(win->Progress, 0);
    // One stopwatch reset for each download started.
    EXPECT_EQ(win->StopwatchResets, 2);
    ASSERT_TRUE(WaitFor("Waiting..."));
    loop.advance(10000);
    EXPECT_TRUE(Pump(loop, [&] { return std::count(win->Memo.begin(), win->Memo.end(), "Download Complete!") == 2; }));
    // The second run of memo lines matches the first, line for line.
    EXPECT_TRUE(std::equal(SmallDownloadMemo.begin(), SmallDownloadMemo.end(), win->Memo.begin() + before));
}

TEST_F(TcpDownload, FullLengthImageCompletes)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.91"));
    const std::string file = dir.write("full.hex", HexText(0x2FFFA, 2));
    auto image = pellix::LoadHexImage(file);
    ASSERT_TRUE(image);
    // 0x2FFFA bytes already reach the full image length.
    ASSERT_EQ(image->ImageLength, pellix::FlashImageSize);

    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(file));
    // 768 pages at 100 each.
    EXPECT_EQ(win->ProgressMax, 76800);
    // 768 pages take far longer in real time than the small file, hence the two-minute limit.
    ASSERT_TRUE(WaitFor("Waiting...", 120000)) << win->LastLine();
    EXPECT_EQ(win->Progress, 76800);

    // Every page once, in order; page 767 is the last page of the image.
    std::vector<std::uint16_t> pages(768);
    for (std::uint16_t i = 0; i < 768; ++i)
        pages[i] = i;
    EXPECT_EQ(fw->programmedPages(), pages);
    EXPECT_TRUE(fw->externalFlash() == image->Bytes);
    EXPECT_EQ(sim.log().writesTo(pellix::download_reg::PageCount), (std::vector<std::uint16_t>{768}));
    // Page 767 is also the file's last data page here, and it goes out only once.
    EXPECT_EQ(std::count(win->Memo.begin(), win->Memo.end(), "0x0002FF00-0x0002FFFF..."), 1);

    ASSERT_NO_FATAL_FAILURE(FinishAfterPause());
    EXPECT_EQ(win->LastLine(), "Download Complete!");
    EXPECT_TRUE(fw->internalFlash() == image->Bytes);
    EXPECT_FALSE(win->Running);
}

TEST_F(TcpDownload, ConverterRefusingForAWhileIsReachedAgain)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.92"));
    // The restart lasts 500 ms of real time and closes the listener meanwhile, so a connection
    // made during it is refused.
    fw->setRebootTime(500);
    fw->setCloseOnReboot(true);
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    ASSERT_TRUE(WaitFor("Waiting..."));
    // Waiting for the refusal makes the reopen after the pause meet the restart, not the converter
    // as it was before it.
    ASSERT_TRUE(WaitUntilRefused("127.0.0.92"));
    loop.advance(10000);
    // The first attempt finds the converter still restarting.
    ASSERT_TRUE(Pump(loop, [&] { return !win->Log.empty() && win->Log.back() == "Event: OnError"; }));
    EXPECT_EQ(win->Download->State(), TDownloadState::Reconnecting);
    EXPECT_TRUE(win->Running);
    // Real time for the restart to end, then the next attempt.
    Pump(loop, [] { return false; }, 600);
    loop.advance(win->Download->ReconnectWaitMs);
    ASSERT_TRUE(WaitFor("Download Complete!")) << ::testing::PrintToString(win->Memo);
    // One refused attempt and one that connected.
    EXPECT_EQ(win->Download->ConnectionAttempts(), 2);
    EXPECT_EQ(win->Memo, SmallDownloadMemo);
}

TEST_F(TcpDownload, ConverterThatDoesNotComeBackEndsTheDownload)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.93"));
    // A restart of ten minutes of real time outlasts the test, so every attempt is refused.
    fw->setRebootTime(600000);
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    ASSERT_TRUE(WaitFor("Waiting..."));
    ASSERT_TRUE(WaitUntilRefused("127.0.0.93"));
    loop.advance(10000);
    // Each attempt adds one OnError line to the log; the advance then lets the next attempt start.
    for (int attempt = 1; attempt <= win->Download->ReconnectAttempts; ++attempt) {
        ASSERT_TRUE(Pump(loop, [&] {
            return std::count(win->Log.begin(), win->Log.end(), "Event: OnError") == attempt;
        })) << "attempt " << attempt;
        loop.advance(win->Download->ReconnectWaitMs);
    }
    EXPECT_EQ(win->LastLine(), "Reconnecting...FAIL!");
    EXPECT_EQ(win->Memo[win->Memo.size() - 2], "Waiting...OK!");
    EXPECT_EQ(win->Download->State(), TDownloadState::Idle);
    EXPECT_FALSE(win->Running);
    EXPECT_FALSE(win->StopEnabled);
    EXPECT_FALSE(win->DownloadEnabled);   // not connected: the next identification enables it
    EXPECT_FALSE(win->StopwatchRunning);
    // Another minute of virtual time brings no further attempt and no new memo line.
    loop.advance(60000);
    EXPECT_EQ(win->LastLine(), "Reconnecting...FAIL!");
}

TEST_F(TcpDownload, StopWhileAHalfPageIsInFlight)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.94"));
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    // The first half went out inside the call.
    win->Download->StopVrDemoButtonClick();
    EXPECT_FALSE(win->StopEnabled);
    ASSERT_TRUE(WaitFor("Download Stopped!"));
    EXPECT_EQ(win->Memo, (std::vector<std::string>{"Reading HEX File...OK!", "0x00000000-0x000000FF...",
                                                   "Download Stopped!"}));
    // The reply still counted: offset and progress moved on, the second half never went.
    EXPECT_EQ(win->Download->DownloadOffset(), 128u);
    EXPECT_EQ(win->Progress, 50);
    EXPECT_FALSE(win->Download->HoldsImage());
    EXPECT_TRUE(win->DownloadEnabled);
    EXPECT_FALSE(win->Running);
    Settle();
    // One first-half write reached the simulator, and no second-half write.
    EXPECT_EQ(sim.log().count(sim::RequestMatch{}.onAddress(pellix::download_reg::FirstHalf)), 1u);
    EXPECT_EQ(sim.log().count(sim::RequestMatch{}.onAddress(pellix::download_reg::SecondHalf)), 0u);
}

TEST_F(TcpDownload, DisconnectEndsTheDownload)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.95"));
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    ASSERT_TRUE(WaitFor("0x00000100-0x000001FF..."));
    win->Client->Close();
    // The engine hears of the operator's disconnect after the link is closed, and ends the
    // download within this call.
    win->Download->OperatorDisconnect();
    EXPECT_EQ(win->LastLine(), "Download Stopped!");
    // Unlike Stop, this resets the progress to 0.
    EXPECT_EQ(win->Progress, 0);
    EXPECT_FALSE(win->Running);
    EXPECT_FALSE(win->StopEnabled);
    EXPECT_FALSE(win->DownloadEnabled);   // until the next identification
    EXPECT_FALSE(win->Download->HoldsImage());
    Settle();
    EXPECT_EQ(win->LastLine(), "Download Stopped!");
}

// A time-out of another request (the Info page's socket-count read) ends the download;
// the download's own request, queued behind it, is answered later and must not move the
// chain on.
TEST_F(TcpDownload, TimeoutOfTheSocketCountReadEndsTheDownload)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.96"));
    // The fault swallows the read of register 27 and its repeat; each of the two waits takes 3000
    // ms of virtual time.
    sim.addFault(sim::Fault::noReply().onAddress(27).times(2));
    win->OnLine = [&](const std::string& line) {
        if (line == "Programming FLASH Page...") {
            win->OnLine = nullptr;
            win->ReadSocketCount();   // queued between the CRC read and the page write
        }
    };
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    ASSERT_TRUE(Pump(loop, [&] { return sim.requestCount(sim::RequestMatch{}.onAddress(27)) == 1; }));
    // The first 3000 ms let the repeat go out; the second 3000 ms below end the read with its
    // time-out.
    loop.advance(3000);
    ASSERT_TRUE(Pump(loop, [&] { return sim.requestCount(sim::RequestMatch{}.onAddress(27)) == 2; }));
    loop.advance(3000);
    // The time-out is charged to the step the download was on.
    EXPECT_EQ(win->Memo[win->Memo.size() - 2], "Programming FLASH Page...MB TIMEOUT!");
    EXPECT_EQ(win->LastLine(), "Download Stopped!");
    EXPECT_EQ(std::count(win->Log.begin(), win->Log.end(), "Timeout"), 1);
    EXPECT_FALSE(win->Download->HoldsImage());

    // The page write still goes out and is answered: nothing follows it.
    ASSERT_TRUE(Pump(loop, [&] { return fw->programmedPages().size() == 1; }));
    const std::size_t memoLines = win->Memo.size();
    Settle();
    // The page write's reply arrives after the end and adds no memo line.
    EXPECT_EQ(win->Memo.size(), memoLines);
    EXPECT_EQ(sim.log().count(sim::RequestMatch{}.onAddress(pellix::download_reg::FirstHalf)), 1u);
    EXPECT_EQ(win->Download->State(), TDownloadState::Idle);
    EXPECT_TRUE(win->DownloadEnabled);
}

// The converter drops the link in the middle of the pages (not the pause): the request
// under way is never answered, its time-out ends the download, and the window is free to
// connect again.
TEST_F(TcpDownload, LinkLostBetweenPagesEndsTheDownloadByItsTimeout)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.108"));
    // No CRC read is ever answered, so the download is waiting on one when the link drops.
    sim.addFault(sim::Fault::noReply().onAddress(pellix::download_reg::PageCrc).always());
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    ASSERT_TRUE(Pump(loop, [&] { return sim.requestCount(sim::RequestMatch{}.onAddress(pellix::download_reg::PageCrc)) == 1; }));
    sim.dropConnections();
    ASSERT_TRUE(Pump(loop, [&] { return win->Disconnects == 1; }));
    // At most ten rounds of 3000 virtual ms, with a settle after each, until the time-out has
    // ended the download.
    for (int i = 0; i < 10 && win->Download->Running(); ++i) {
        loop.advance(3000);
        Settle();
    }
    EXPECT_FALSE(win->Download->Running());
    EXPECT_FALSE(win->Running);
    ASSERT_GE(win->Memo.size(), 2u);
    EXPECT_EQ(win->Memo[win->Memo.size() - 2], "Checking FLASH Page CRC...MB TIMEOUT!");
    EXPECT_EQ(win->LastLine(), "Download Stopped!") << ::testing::PrintToString(win->Memo);
    EXPECT_FALSE(win->Download->HoldsImage());
}

// An exception reply of another request ends the download the same way.
TEST_F(TcpDownload, ExceptionOfAnotherRequestEndsTheDownload)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.106"));
    // Exception code 4 answers the socket-count read; the download's CRC read behind it is still
    // answered.
    sim.addFault(sim::Fault::exception(4).onAddress(27));
    win->OnLine = [&](const std::string& line) {
        if (line == "Checking FLASH Page CRC...") {
            win->OnLine = nullptr;
            win->ReadSocketCount();
        }
    };
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    ASSERT_TRUE(WaitFor("Download Stopped!"));
    EXPECT_EQ(win->Memo[win->Memo.size() - 2], "Checking FLASH Page CRC...MB EXCEPTION!");
    ASSERT_TRUE(Pump(loop, [&] { return sim.requestCount(sim::RequestMatch{}.onAddress(pellix::download_reg::PageCrc)) == 1; }));
    Settle();
    EXPECT_EQ(win->LastLine(), "Download Stopped!");
    // The answered CRC read moves nothing on: the page number is never written.
    EXPECT_EQ(sim.requestCount(sim::RequestMatch{}.onAddress(pellix::download_reg::PageNumber)), 0u);
    EXPECT_EQ(std::count(win->Log.begin(), win->Log.end(), "Exception: UnitID=255"), 1);
}

// A request queued during one download that times out while the next download runs
// belongs to the first: it writes its log line and leaves the running download alone.
TEST_F(TcpDownload, LateTimeoutOfAnEndedDownloadLeavesTheNextOneAlone)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.107"));
    sim.addFault(sim::Fault::noReply().onAddress(27).times(2));
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    // The first half page is on the wire; behind it a read with the first download's
    // handlers, then Stop, which ends the first download at its next step.
    win->ReadSocketCount();
    win->Download->StopVrDemoButtonClick();
    ASSERT_TRUE(Pump(loop, [&] { return win->MemoHas("Download Stopped!"); }));
    ASSERT_TRUE(Pump(loop, [&] { return sim.requestCount(sim::RequestMatch{}.onAddress(27)) == 1; }));

    // DownloadId tells which download a late reply or time-out belongs to.
    const std::uint64_t first = win->Download->DownloadId();
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    EXPECT_NE(win->Download->DownloadId(), first);
    // These two advances run the late read through its repeat and its time-out while the second
    // download is under way.
    loop.advance(3000);
    ASSERT_TRUE(Pump(loop, [&] { return sim.requestCount(sim::RequestMatch{}.onAddress(27)) == 2; }));
    loop.advance(3000);
    // The late time-out still reaches the log, once.
    EXPECT_EQ(std::count(win->Log.begin(), win->Log.end(), "Timeout"), 1);
    EXPECT_TRUE(win->Download->Running());
    ASSERT_TRUE(WaitFor("Waiting..."));
    FinishAfterPause();
    EXPECT_EQ(win->LastLine(), "Download Complete!");
    // Only the first download ended as stopped.
    EXPECT_EQ(std::count(win->Memo.begin(), win->Memo.end(), "Download Stopped!"), 1);
}

// ---- the failure rows -----------------------------------------------------------------

struct FailureCase {
    const char* name;
    const char* address;
    std::function<void(sim::Simulator&, sim::VexoFirmware&)> arrange;
    std::vector<std::string> tail;      // the last memo lines
    const char* logLine;                // expected in the log memo, or ""
    int silentAddress;                  // the request to this register gets no reply (-1: none)
    // True where the download ends with the buttons as a success would leave them, and with no
    // Download Stopped! line.
    bool buttonsAsAfterSuccess;
};

// Makes gtest print a case by its name.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Each row runs with its own TcpDownload fixture and its own loopback address.
class DownloadFailures : public TcpDownload, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailures, EndsWithItsStatusLines)
{
    const FailureCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.address));
    // The fault or firmware flaw is set before the click, so it is already in place for the first
    // request.
    c.arrange(sim, *fw);
    ASSERT_TRUE(win->Download->DownloadVrDemoButtonClick(small));
    if (c.silentAddress >= 0) {
        const auto silent = sim::RequestMatch{}.onAddress(static_cast<std::uint16_t>(c.silentAddress));
        // The silent request and its repeat each get 3000 ms of virtual time before the time-out
        // ends the download.
        ASSERT_TRUE(Pump(loop, [&] { return sim.requestCount(silent) == 1; }));
        loop.advance(3000);
        ASSERT_TRUE(Pump(loop, [&] { return sim.requestCount(silent) == 2; }));
        loop.advance(3000);
    } else if (win->Download->Running()) {
        // Otherwise the download either ends on its own or reaches the pause, which
        // FinishAfterPause then runs through.
        ASSERT_TRUE(Pump(loop, [&] { return !win->Download->Running() || win->MemoHas("Waiting..."); }));
        if (win->Download->Running()) {
            ASSERT_NO_FATAL_FAILURE(FinishAfterPause());
        }
    }
    ASSERT_FALSE(win->Download->Running()) << ::testing::PrintToString(win->Memo);
    ASSERT_GE(win->Memo.size(), c.tail.size());
    // Only the last lines are compared, since the lines before the failure differ from case to
    // case.
    EXPECT_EQ(std::vector<std::string>(win->Memo.end() - static_cast<long>(c.tail.size()), win->Memo.end()), c.tail)
        << ::testing::PrintToString(win->Memo);
    // An empty logLine means no log line is expected.
    if (*c.logLine) {
        EXPECT_NE(std::find(win->Log.begin(), win->Log.end(), c.logLine), win->Log.end());
    }
    EXPECT_FALSE(win->StopEnabled);
    EXPECT_TRUE(win->DownloadEnabled);
    EXPECT_FALSE(win->StopwatchRunning);
    EXPECT_FALSE(win->Download->HoldsImage());
    // Only the internal CRC failure ends without this line.
    EXPECT_EQ(win->MemoHas("Download Stopped!"), !c.buttonsAsAfterSuccess);
    ASSERT_TRUE(win->Functions.OnReplyTimeout);
    // Late traffic must leave the engine idle.
    Settle();
    EXPECT_EQ(win->Download->State(), TDownloadState::Idle);
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, DownloadFailures,
    ::testing::Values(
        FailureCase{"page_crc_differs", "127.0.0.97",
                    [](sim::Simulator&, sim::VexoFirmware& fw) { fw.failPageCrc(1); },
                    {"0x00000000-0x000000FF...", "Checking FLASH Page CRC...", "Download Stopped!"}, "", -1, false},
        FailureCase{"external_crc_differs", "127.0.0.98",
                    [](sim::Simulator&, sim::VexoFirmware& fw) { fw.corruptNextProgrammedPage(); },
                    {"Checking External FLASH CRC...FAIL!", "FLASH Programming ERROR!", "Download Stopped!"}, "",
                    -1, false},
        FailureCase{"internal_crc_differs", "127.0.0.99",
                    [](sim::Simulator&, sim::VexoFirmware& fw) { fw.corruptInternalProgramming(); },
                    {"Waiting...OK!", "Checking Internal FLASH CRC...FAIL!"}, "", -1, true},
        FailureCase{"exception_reply", "127.0.0.100",
                    [](sim::Simulator& s, sim::VexoFirmware&) {
                        // The exception answers the second half of the first page, so the error
                        // text is appended to that page's line.
                        s.addFault(sim::Fault::exception(4).onAddress(pellix::download_reg::SecondHalf));
                    },
                    {"0x00000000-0x000000FF...MB EXCEPTION!", "Download Stopped!"}, "Exception: UnitID=255", -1,
                    false},
        FailureCase{"timeout", "127.0.0.101",
                    [](sim::Simulator& s, sim::VexoFirmware&) {
                        // Both the page-number write and its repeat go unanswered, which gives the
                        // time-out row.
                        s.addFault(sim::Fault::noReply().onAddress(pellix::download_reg::PageNumber).times(2));
                    },
                    {"Programming FLASH Page...MB TIMEOUT!", "Download Stopped!"}, "Timeout",
                    pellix::download_reg::PageNumber, false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---- Get Flash CRC ------------------------------------------------------------------

TEST_F(TcpDownload, GetFlashCrcShowsBothCrcs)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.102"));
    auto image = pellix::LoadHexImage(small);
    ASSERT_TRUE(image);
    // The external flash gets the small image, so its CRC matches the program CRC.
    fw->setExternalFlash(image->Bytes, 2);
    win->Download->GetCrcVrDemoButtonClick();
    EXPECT_TRUE(win->StopEnabled);
    EXPECT_FALSE(win->DownloadEnabled);
    EXPECT_FALSE(win->Running);   // not a download: the connection controls stay usable
    ASSERT_TRUE(WaitFor("Getting Flash CRC...OK!"));
    EXPECT_EQ(win->ExtCrc, pellix::ProgramCrcText(image->ProgramCrc));
    EXPECT_EQ(win->IntCrc, "0xFFFF");   // nothing programmed into the internal flash yet
    EXPECT_FALSE(win->StopEnabled);
    EXPECT_TRUE(win->DownloadEnabled);
}

TEST_F(TcpDownload, GetFlashCrcTimeoutGivesTheButtonsBack)
{
    ASSERT_NO_FATAL_FAILURE(Start("127.0.0.103"));
    sim.addFault(sim::Fault::noReply().onAddress(pellix::download_reg::ExternalCrc).times(2));
    win->Download->GetCrcVrDemoButtonClick();
    // pendingFaults counts the uses of the fault still left: 1 after the first request, 0 after
    // its repeat.
    ASSERT_TRUE(Pump(loop, [&] { return sim.pendingFaults() == 1; }));
    loop.advance(3000);
    ASSERT_TRUE(Pump(loop, [&] { return sim.pendingFaults() == 0; }));
    loop.advance(3000);
    EXPECT_EQ(win->LastLine(), "Getting Flash CRC...MB TIMEOUT!");
    EXPECT_EQ(win->Log.back(), "Timeout");
    EXPECT_FALSE(win->StopEnabled);
    EXPECT_TRUE(win->DownloadEnabled);
    EXPECT_EQ(win->Download->State(), TDownloadState::Idle);
}

// ---- without a converter --------------------------------------------------------------

TEST(DownloadEngine, RefusedRequestEndsTheDownload)
{
    platform::VirtualEventLoop loop;
    fwtest::Window win(loop);
    // The client never gets a server address or an Open call, so the first request fails at once
    // and the download ends inside the click.
    auto client = std::make_unique<TTCPModbusClient>(loop, CommVersion::Current);
    win.Attach(std::move(client), true);
    ScratchDir dir;
    const std::string file = dir.write("fw.hex", HexText(0x100, 3));
    ASSERT_TRUE(win.Download->DownloadVrDemoButtonClick(file));
    EXPECT_EQ(win.Memo, (std::vector<std::string>{"Reading HEX File...OK!", "0x00000000-0x000000FF...",
                                                  "Download Stopped!"}));
    // Only the client's error line reaches the log.
    EXPECT_EQ(win.Log, (std::vector<std::string>{"Connection Error"}));
    EXPECT_FALSE(win.Running);
    EXPECT_TRUE(win.DownloadEnabled);
}

TEST(DownloadEngine, FailedLoadStartsNothing)
{
    platform::VirtualEventLoop loop;
    fwtest::Window win(loop);
    win.Attach(std::make_unique<TTCPModbusClient>(loop, CommVersion::Current), true);
    ScratchDir dir;
    const std::string good = dir.write("good.hex", HexText(0x300, 4));
    // CheckHexFile loads the file and shows its CRC and progress range without starting a
    // download; 400 is 100 each for pages 0 to 2 and 767, the same count as the 300 of the small
    // file.
    ASSERT_TRUE(win.Download->CheckHexFile(good));
    EXPECT_EQ(win.ProgressMax, 400);
    const std::string crc = win.ProgramCrc;
    // "0x" followed by four hex digits.
    EXPECT_EQ(crc.size(), 6u);

    win.IntCrc = win.ExtCrc = "0x1234";
    EXPECT_FALSE(win.Download->DownloadVrDemoButtonClick(dir.folder() + "missing.hex"));
    // The first line comes from the check above; the failed load appends its own.
    EXPECT_EQ(win.Memo, (std::vector<std::string>{"Reading HEX File...OK!", "Reading HEX File...FAIL!"}));
    EXPECT_EQ(win.ProgramCrc, "");
    EXPECT_EQ(win.ProgressMax, 400);   // kept from the last good load
    EXPECT_EQ(win.IntCrc, "");
    EXPECT_EQ(win.ExtCrc, "");
    EXPECT_FALSE(win.Running);
    EXPECT_EQ(win.Download->State(), TDownloadState::Idle);
}

TEST(DownloadEngine, HalfPageLine)
{
    EXPECT_EQ(pellix::TFirmwareDownload::HalfPageLine(0), "0x00000000-0x000000FF...");
    // The line spans 256 bytes, from the given address to address + 0xFF, each in eight hex
    // digits.
    EXPECT_EQ(pellix::TFirmwareDownload::HalfPageLine(0x2FF00), "0x0002FF00-0x0002FFFF...");
}
