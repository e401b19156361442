// Time per page of a full-length firmware download (768 pages: two 64-register writes,
// a CRC read and a page write each) against the VEXO simulator, over loopback TCP and
// over a pseudo-terminal. The 10 s pause after the pages runs in virtual time and costs
// nothing; what is measured is the request chain itself. Compare the "s/page" counter
// with the wire time of a 19200-baud line: 321 bytes x 11 bits, about 0.18 s per page.
//
// BM_FullDownloadPacedLine runs the whole download in real time, 10 s pause included,
// over a line paced like a 19200-baud 8E1 wire (sim::PacedLine), and sets it against the
// wire-time bound of the bytes that went over it: every byte one character time, and
// every frame followed by the 3.5-character silence that ends an RTU frame (see
// bench/download/README.md). It takes close to three minutes.

#include "bench/LoopbackAddresses.h"
#include "converter/FirmwareDownload.h"
#include "platform/core/PollEventLoop.h"
#include "sim/PacedLine.h"
#include "sim/Simulator.h"
#include "sim/personalities/Vexo.h"
#include "sim/personalities/VexoFirmware.h"
#include "tests/converter_firmware/DownloadHarness.h"
#include "tests/converter_firmware/HexFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>

namespace {

std::string FullImageHex()
{
    std::mt19937 rng(42);
    std::vector<std::string> lines;
    for (std::uint32_t at = 0; at < 0x2FFFA;) {
        if ((at & 0xFFFF) == 0)
            lines.push_back(hexfiles::Linear(static_cast<std::uint16_t>(at >> 16)));
        const std::uint32_t n = std::min<std::uint32_t>({32, 0x2FFFA - at, 0x10000 - (at & 0xFFFF)});
        std::vector<std::uint8_t> data(n);
        for (auto& b : data)
            b = static_cast<std::uint8_t>(rng());
        lines.push_back(hexfiles::Data(static_cast<std::uint16_t>(at & 0xFFFF), data));
        at += n;
    }
    lines.push_back(hexfiles::Eof());
    return hexfiles::Join(lines);
}

// The full image in a scratch folder and a VEXO simulator, started over TCP or on a
// pseudo-terminal; on failure the benchmark is skipped with the reason.
struct Rig {
    Rig() { Sim.install<sim::VexoBoard>(); }
    bool StartTcp(benchmark::State& state) { return Started(state, Sim.startTcp(bench::DownloadAddress, 502, &Error)); }
    bool StartPty(benchmark::State& state) { return Started(state, Sim.startPty(&Error)); }
    bool Started(benchmark::State& state, bool started)
    {
        if (!started)
            state.SkipWithError(("simulator: " + Error).c_str());
        return started;
    }

    hexfiles::ScratchDir Dir;
    const std::string File = Dir.write("full.hex", FullImageHex());
    sim::Simulator Sim;
    std::string Error;
};

// One full download per iteration, from Download to "Download Complete!".
void RunDownloads(benchmark::State& state, platform::VirtualEventLoop& loop, fwtest::Window& win,
                  const std::string& file)
{
    std::int64_t pages = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::size_t completes = static_cast<std::size_t>(
            std::count(win.Memo.begin(), win.Memo.end(), "Download Complete!"));
        if (!win.Download->DownloadVrDemoButtonClick(file)) {
            state.SkipWithError("the firmware file did not load");
            return;
        }
        if (!fwtest::Pump(loop, [&] { return win.Download->State() == pellix::TDownloadState::PauseEthernet ||
                                             win.Download->State() == pellix::TDownloadState::PauseSerial ||
                                             !win.Download->Running(); }, 600000)) {
            state.SkipWithError("the pages did not get through");
            return;
        }
        loop.advance(10000);
        fwtest::Pump(loop, [&] { return !win.Download->Running(); }, 60000);
        if (static_cast<std::size_t>(std::count(win.Memo.begin(), win.Memo.end(), "Download Complete!")) !=
            completes + 1) {
            state.SkipWithError(("download failed: " + win.LastLine()).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        pages += 768;
        win.Memo.clear();
    }
    state.counters["pages"] = benchmark::Counter(static_cast<double>(pages));
    state.counters["s/page"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FullDownloadTcp(benchmark::State& state)
{
    Rig rig;
    if (!rig.StartTcp(state))
        return;
    platform::VirtualEventLoop loop;
    auto win = fwtest::Window::Tcp(loop, bench::DownloadAddress);
    win->Client->Open();
    if (!fwtest::Pump(loop, [&] { return win->Identifications == 1; })) {
        state.SkipWithError("no connection");
        return;
    }
    RunDownloads(state, loop, *win, rig.File);
}

void BM_FullDownloadPty(benchmark::State& state)
{
    Rig rig;
    if (!rig.StartPty(state))
        return;
    ::setenv("COM4", rig.Sim.slavePath().c_str(), 1);
    platform::VirtualEventLoop loop;
    auto win = fwtest::Window::Serial(loop, 4);
    win->Client->Open();
    if (!fwtest::Pump(loop, [&] { return win->Identifications == 1; })) {
        state.SkipWithError("no connection");
        return;
    }
    RunDownloads(state, loop, *win, rig.File);
}

// A full download in real time over the paced line, against its wire-time bound.
void BM_FullDownloadPacedLine(benchmark::State& state)
{
    Rig rig;
    if (!rig.StartPty(state))
        return;
    sim::PacedLine line;
    const sim::LineSettings wire;   // 19200 baud, 11 bits a character
    if (!line.start(rig.Sim.slavePath(), &rig.Error, wire)) {
        state.SkipWithError(("paced line: " + rig.Error).c_str());
        return;
    }
    ::setenv("COM4", line.slavePath().c_str(), 1);
    platform::PollEventLoop loop;
    auto win = fwtest::Window::Serial(loop, 4);
    std::uint64_t bytes = 0, frames = 0;
    win->Client->OnSend = [&](TModbusClient*, const std::uint8_t*, std::uint16_t n) {
        bytes += n;
        frames += 2;   // the request and its reply
    };
    win->Client->OnReceiv = [&](TModbusClient*, const std::uint8_t*, std::uint16_t n) { bytes += n; };
    win->Client->Open();
    if (!loop.runUntil([&] { return win->Identifications == 1; }, 10000)) {
        state.SkipWithError("no connection");
        return;
    }
    const double charSeconds = sim::characterTime(wire.baud, wire.bitsPerCharacter).count() / 1e9;
    const double pauseSeconds = win->Download->PauseMs / 1000.0;
    for (auto _ : state) {
        bytes = frames = 0;
        win->Memo.clear();
        win->Log.clear();
        const auto start = std::chrono::steady_clock::now();
        if (!win->Download->DownloadVrDemoButtonClick(rig.File)) {
            state.SkipWithError("the firmware file did not load");
            return;
        }
        loop.runUntil([&] { return !win->Download->Running(); }, 600000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (std::count(win->Memo.begin(), win->Memo.end(), "Download Complete!") != 1) {
            state.SkipWithError(("download failed: " + win->LastLine()).c_str());
            return;
        }
        state.SetIterationTime(seconds);
        // Every byte takes one character time; every frame ends with 3.5 characters of silence.
        const double bytesOnly = bytes * charSeconds + pauseSeconds;
        const double bound = bytesOnly + frames * 3.5 * charSeconds;
        state.counters["wire_bound_s"] = bound;
        state.counters["bytes_only_s"] = bytesOnly;
        state.counters["against_bound"] = seconds / bound;
        state.counters["bytes"] = static_cast<double>(bytes);
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["timeouts"] = static_cast<double>(std::count(win->Log.begin(), win->Log.end(), "Timeout"));
    }
    win.reset();
    line.stop();
}

} // namespace

BENCHMARK(BM_FullDownloadTcp)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_FullDownloadPty)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_FullDownloadPacedLine)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
