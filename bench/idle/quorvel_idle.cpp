// What the Quorvel console costs while it only polls: the main window on the Qt view
// (offscreen), connected over a pseudo-terminal to a simulated J7 board that runs in a
// child process, polling once a second. Measures the console process's CPU time over
// a stretch of wall time, and what Qt lays out and paints meanwhile.
//
//   quorvel_idle [seconds]        (default 60; QT_QPA_PLATFORM defaults to offscreen)
//
// Prints one line: CPU per core, then per poll tick the layout requests, paint events
// and pixels painted.

#include "boardconsole/UQuorvel.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"
#include "sim/Simulator.h"
#include "sim/personalities/J7Board.h"
#include "tests/platform_qt/ViewChecks.h"

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The simulated board: serves RTU on a pseudo-terminal, tells its path through `out`,
// and runs until the console closes the other end of `out`'s pair.
[[noreturn]] void runBoard(int out, int hold) {
    sim::Simulator simulator;
    simulator.install<sim::J7Board>(sim::J7Options{.drift = true});   // readings move, as a board's do
    std::string error;
    if (!simulator.startPty(&error)) {
        std::fprintf(stderr, "quorvel_idle: %s\n", error.c_str());
        _exit(1);
    }
    const std::string path = simulator.slavePath() + "\n";
    if (write(out, path.data(), path.size()) != static_cast<ssize_t>(path.size())) _exit(1);
    close(out);
    char c;
    while (read(hold, &c, 1) > 0) {
    }
    simulator.stop();
    _exit(0);
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: quorvel_idle [seconds]\n");
        return 2;
    }
    // The board first, before this process has threads of its own.
    int path[2], hold[2];
    if (pipe(path) != 0 || pipe(hold) != 0) return 1;
    const pid_t board = fork();
    if (board < 0) return 1;
    if (board == 0) {
        close(path[0]);
        close(hold[1]);
        runBoard(path[1], hold[0]);
    }
    close(path[1]);
    close(hold[0]);
    std::string pty;
    for (char c; read(path[0], &c, 1) == 1 && c != '\n';) pty += c;
    close(path[0]);
    if (pty.empty()) return 1;
    setenv("COM1", pty.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // The console in a folder of its own, on the serial line, polling every second.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quorvel-idle-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::ofstream(dir / "Quorvel.ini") << "[Connection]\nMode=1\nCOM Port=0\nReadPeriod=1\nAddress=1\n";
    platform::setProgramFolder(dir.string() + "/");

    int status = 0;
    {
        QApplication qapp(argc, argv);
        platform::qt::QtEventLoop loop;
        platform::ScriptedDialogs dialogs;
        platform::Application app(loop, dialogs);
        platform::qt::QtView view(app);
        quorvel::TForm1& form = quorvel::CreateQuorvelForms(app);
        app.destroyForm(*quorvel::Info);   // no splash to wait for
        form.Show();
        form.ConnectVrButton.click();
        if (!loop.runUntil([&] { return form.Connected(); }, 5000)) {
            std::fprintf(stderr, "quorvel_idle: the console did not connect to %s\n", pty.c_str());
            status = 1;
        } else {
            loop.runUntil([] { return false; }, 5000);   // first ticks, version read, settled
            viewcheck::PaintCounter counter;
            const double cpu0 = cpuSeconds();
            const auto wall0 = std::chrono::steady_clock::now();
            loop.runUntil([] { return false; }, seconds * 1000);
            const double cpu = cpuSeconds() - cpu0;
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
            long long paints = 0;
            for (const auto& [w, n] : counter.paints) paints += n;
            const double ticks = wall;   // one poll a second
            std::printf("quorvel idle, %.0f s polling once a second: %.2f%% of a core (%.2f s CPU); per tick "
                        "%.1f layout requests, %.1f paint events, %.0f pixels painted\n",
                        wall, 100.0 * cpu / wall, cpu, counter.layoutRequests / ticks, paints / ticks,
                        counter.pixels / ticks);
        }
        form.ConnectVrButton.click();
        loop.runUntil([&] { return !form.Connected(); }, 2000);
    }
    close(hold[1]);
    waitpid(board, nullptr, 0);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return status;
}
