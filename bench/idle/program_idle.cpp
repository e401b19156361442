// What each program costs while it idles: its main window on the Qt view (offscreen
// unless QT_QPA_PLATFORM says otherwise), first open and not connected, then connected
// over "Serial" to a simulated board in a child process on a pseudo-terminal and doing
// what a fresh ini makes it do (the consoles poll at their default period, the converter
// manager identifies the converter and then waits). Each state is measured over a
// stretch of wall time: the process's CPU (user + system, every thread) as a share of
// one core, and what Qt lays out and paints meanwhile. The peak resident size of the
// process comes last.
//
//   program_idle quorvel|zandrel|pellix [seconds]   (default 60 per state)
//
// Prints one line per state and one for the memory, each starting with the program's
// name, for bench/report.sh to collect.

#include "boardconsole/UQuorvel.h"
#include "converter/UPellix.h"
#include "k5console/UZandrel.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"
#include "sim/Simulator.h"
#include "sim/personalities/J7Board.h"
#include "sim/personalities/K5Board.h"
#include "sim/personalities/Vexo.h"
#include "tests/platform_qt/ViewChecks.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One state of the window to measure: what brings the window into it (nothing for the
// first), when it has got there, and how to describe it once it is there.
struct State {
    std::function<void()> enter;
    std::function<bool()> reached;
    std::function<std::string()> describe;
};

// What the harness needs of one program.
struct Program {
    std::string name;
    const char* iniName;
    std::function<void(sim::Simulator&)> installBoard;
    // Creates and shows the main window as the program does (no splash to wait for)
    // and returns the states to measure, in order.
    std::function<std::vector<State>(platform::Application&)> open;
};

std::string secondsText(unsigned ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", ms / 1000.0);
    return text;
}

std::string periodText(const platform::Timer& timer) {
    if (!timer.Enabled() || timer.Interval() == 0) return "no poll";
    return "polling every " + secondsText(timer.Interval()) + " s";
}

// The two consoles share their frame: the same states, the same connect button.
template <class Form>
std::vector<State> consoleStates(Form& form) {
    return {
        {[] {}, [] { return true; }, [] { return std::string("window open, not connected"); }},
        {[&form] { form.ConnectVrButton.click(); }, [&form] { return form.Connected(); },
         [&form] { return "connected over Serial, " + periodText(form.ReadTimer); }},
    };
}

const std::vector<Program>& programs() {
    static const std::vector<Program> all = {
        {"quorvel", "Quorvel.ini",
         [](sim::Simulator& s) { s.install<sim::J7Board>(sim::J7Options{.drift = true}); },   // readings move
         [](platform::Application& app) {
             quorvel::TForm1& form = quorvel::CreateQuorvelForms(app);
             app.destroyForm(*quorvel::Info);
             form.Show();
             return consoleStates(form);
         }},
        {"zandrel", "D5Urizaz.ini",
         [](sim::Simulator& s) { s.install<sim::K5Board>(sim::K5Options{.drift = true}); },
         [](platform::Application& app) {
             zandrel::TForm1& form = zandrel::CreateZandrelForms(app);
             app.destroyForm(*zandrel::Info);
             form.Show();
             return consoleStates(form);
         }},
        {"pellix", pellix::IniFileName, [](sim::Simulator& s) { s.install<sim::VexoBoard>(); },
         [](platform::Application& app) {
             auto& form = app.CreateForm<pellix::TMainForm>();
             form.Show();
             auto polls = [&form] {
                 return form.SocketTimer.Enabled() ? "reading the socket count every " + secondsText(form.SocketTimer.Interval()) + " s"
                                                   : std::string("no poll");
             };
             return std::vector<State>{
                 {[] {}, [] { return true; }, [] { return std::string("window open, not connected"); }},
                 // Connected once the converter has been identified (its name in the caption).
                 {[&form] { form.ConnectVrButton.click(); }, [&form] { return form.IsVexo(); },
                  [polls] { return "connected over Serial, " + polls(); }},
                 // The one periodic read an operator can start: "Read" on the Info page.
                 {[&form] {
                      form.PageControl1.setActivePage(&form.SocketTabSheet);
                      form.SocketdxfCheckBox.click();
                  },
                  [&form] { return form.SocketTimer.Enabled(); },
                  [polls] { return "connected over Serial, Info page \"Read\" ticked, " + polls(); }},
             };
         }},
    };
    return all;
}

// The simulated board: serves RTU on a pseudo-terminal, tells its path through `out`,
// and runs until the harness closes the other end of `hold`.
[[noreturn]] void runBoard(const Program& program, int out, int hold) {
    sim::Simulator simulator;
    program.installBoard(simulator);
    std::string error;
    if (!simulator.startPty(&error)) {
        std::fprintf(stderr, "program_idle: %s\n", error.c_str());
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

// The CPU share and the layout and paint work of `seconds` of the loop doing nothing
// but what the window's timers and the line bring it.
void measure(const std::string& program, const std::string& state, platform::qt::QtEventLoop& loop, int seconds) {
    viewcheck::PaintCounter counter;
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    loop.runUntil([] { return false; }, seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    long long paints = 0;
    for (const auto& [w, n] : counter.paints) paints += n;
    std::printf("%s, %s: %.3f%% of a core (%.3f s CPU in %.1f s); per second %.1f layout requests, "
                "%.1f paint events, %.0f pixels painted\n",
                program.c_str(), state.c_str(), 100.0 * cpu / wall, cpu, wall, counter.layoutRequests / wall,
                paints / wall, counter.pixels / wall);
    std::fflush(stdout);
}

int usage() {
    std::fprintf(stderr, "usage: program_idle quorvel|zandrel|pellix [seconds]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const Program* program = nullptr;
    for (const Program& p : programs())
        if (p.name == argv[1]) program = &p;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    if (!program || seconds <= 0) return usage();

    // The board first, before this process has threads of its own.
    int path[2], hold[2];
    if (pipe(path) != 0 || pipe(hold) != 0) return 1;
    const pid_t board = fork();
    if (board < 0) return 1;
    if (board == 0) {
        close(path[0]);
        close(hold[1]);
        runBoard(*program, path[1], hold[0]);
    }
    close(path[1]);
    close(hold[0]);
    std::string pty;
    for (char c; read(path[0], &c, 1) == 1 && c != '\n';) pty += c;
    close(path[0]);
    if (pty.empty()) return 1;
    setenv("COM1", pty.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // The program in a folder of its own with a fresh ini that only chooses the serial
    // line on COM1: period, address and the rest are the program's defaults.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("program-idle-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::ofstream(dir / program->iniName) << "[Connection]\nMode=1\nCOM Port=0\n";
    platform::setProgramFolder(dir.string() + "/");

    int status = 0;
    {
        QApplication qapp(argc, argv);
        platform::qt::QtEventLoop loop;
        platform::ScriptedDialogs dialogs;
        platform::Application app(loop, dialogs);
        platform::qt::QtView view(app);
        const std::vector<State> states = program->open(app);
        for (const State& state : states) {
            state.enter();
            if (!loop.runUntil(state.reached, 5000)) {
                std::fprintf(stderr, "program_idle: %s did not get there: %s\n", program->name.c_str(),
                             state.describe().c_str());
                status = 1;
                break;
            }
            loop.runUntil([] { return false; }, 5000);   // first ticks, version read, settled
            measure(program->name, state.describe(), loop, seconds);
        }
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::printf("%s, peak memory: %.1f MiB (ru_maxrss)\n", program->name.c_str(), u.ru_maxrss / 1024.0);
    }
    close(hold[1]);
    waitpid(board, nullptr, 0);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return status;
}
