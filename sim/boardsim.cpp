// boardsim: serves a simulated board over Modbus TCP or on a pseudo-terminal until
// interrupted (SIGINT or SIGTERM).
//
//   boardsim j7 --pty                      prints the pseudo-terminal's path on one line
//   boardsim j7 --tcp 127.0.0.1            port 502 (root, or a lowered unprivileged port start)
//   boardsim j7 --tcp 127.0.0.1:1502 --unit 3 --set version=1012 --set boardtype=1
#include "sim/Simulator.h"
#include "sim/personalities/Registry.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string>

namespace {

// Iterates sim::boardKinds(), so the help lists the kinds registered there, with their
// descriptions.
void usage(FILE* out)
{
    std::fprintf(out,
                 "usage: boardsim KIND (--pty | --tcp ADDR[:PORT]) [--unit N] [--set KEY=VALUE]...\n"
                 "                [--reply-delay MS] [--verbose]\n"
                 "       boardsim --list\n"
                 "Serves a simulated board until interrupted. With --pty the slave path of the\n"
                 "pseudo-terminal is printed on standard output (e.g. for COM1=/dev/pts/N).\n"
                 "Board kinds:\n");
    for (const sim::BoardKind& k : sim::boardKinds())
        std::fprintf(out, "  %-10s %s\n", k.name.c_str(), k.description.c_str());
}

// A decimal number 0..65535.
bool parsePort(const std::string& text, std::uint16_t& port)
{
    // Five digits at most keeps v small before the range test; "65536" still has five digits and
    // is caught by v > 65535. Leading zeros such as "0080" pass.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned long v = 0;
    for (char c : text) {
        // A sign or a space fails, so "-1" or " 80" is refused rather than wrapped.
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned long>(c - '0');
    }
    if (v > 65535)
        return false;
    port = static_cast<std::uint16_t>(v);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string kindName;
    bool pty = false;
    bool verbose = false;
    int replyDelay = 0;
    std::string tcp;
    sim::BoardOptions options;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as this option's value and advances i past it, so the loop never
        // treats the value as an argument of its own; returns null after a message when the option
        // comes last.
        auto needValue = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "boardsim: %s needs a value\n", what);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            // Exit status: 0 for help and list, 2 for bad usage, 1 when the server cannot start, 0
            // after a signal stops it.
            return 0;
        } else if (a == "--list") {
            for (const sim::BoardKind& k : sim::boardKinds())
                std::printf("%s\n", k.name.c_str());
            return 0;
        } else if (a == "--pty") {
            pty = true;
        } else if (a == "--tcp") {
            const char* v = needValue("--tcp");
            if (!v)
                return 2;
            tcp = v;
        } else if (a == "--unit") {
            const char* v = needValue("--unit");
            if (!v)
                return 2;
            // The unit goes in as an ordinary board option named "unit", so each board kind
            // decides which units it accepts.
            options["unit"] = v;
        } else if (a == "--set") {
            const char* v = needValue("--set");
            if (!v)
                return 2;
            const std::string kv = v;
            const auto eq = kv.find('=');
            // No '=' or an empty key ("=5") is refused; the value may be empty, and only the first
            // '=' splits, so "a=b=c" sets a to "b=c".
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "boardsim: --set wants KEY=VALUE, got \"%s\"\n", v);
                return 2;
            }
            options[kv.substr(0, eq)] = kv.substr(eq + 1);
        } else if (a == "--reply-delay") {
            const char* v = needValue("--reply-delay");
            std::uint16_t ms = 0;
            // parsePort is used here for its 0..65535 decimal range only; a missing value and a
            // bad one get the same message.
            if (!v || !parsePort(v, ms)) {
                std::fprintf(stderr, "boardsim: --reply-delay wants milliseconds (0..65535)\n");
                return 2;
            }
            replyDelay = ms;
        } else if (a == "--verbose" || a == "-v") {
            verbose = true;
        } else if (!a.empty() && a[0] != '-' && kindName.empty()) {
            kindName = a;
        } else {
            std::fprintf(stderr, "boardsim: unknown argument \"%s\"\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }

    // Exactly one transport is required: this is true when both --pty and --tcp are given or
    // neither is.
    if (kindName.empty() || pty == !tcp.empty()) {
        usage(stderr);
        return 2;
    }
    const sim::BoardKind* kind = sim::findBoardKind(kindName);
    if (!kind) {
        std::fprintf(stderr, "boardsim: unknown board kind \"%s\"\n", kindName.c_str());
        usage(stderr);
        return 2;
    }
    std::string error;
    std::unique_ptr<sim::Personality> personality = kind->make(options, &error);
    if (!personality) {
        std::fprintf(stderr, "boardsim: %s\n", error.c_str());
        return 2;
    }

    // The simulator's thread inherits this mask, so the signals reach only sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Blocked before the Simulator is built so that its thread starts with these signals blocked
    // too.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sim::Simulator simulator;
    sim::Personality& board = simulator.install(std::move(personality));
    simulator.setVerbose(verbose);
    simulator.setReplyDelay(replyDelay);
    simulator.setLogLimit(1000);   // a demo may run for hours

    if (pty) {
        if (!simulator.startPty(&error)) {
            std::fprintf(stderr, "boardsim: %s\n", error.c_str());
            return 1;
        }
        // The slave path goes alone on one line to stdout and is flushed below, so a script can
        // read that line to learn where to connect.
        std::printf("%s\n", simulator.slavePath().c_str());
    } else {
        std::string addr = tcp;
        std::uint16_t port = 502;
        if (const auto colon = tcp.rfind(':'); colon != std::string::npos) {
            addr = tcp.substr(0, colon);
            if (!parsePort(tcp.substr(colon + 1), port)) {
                std::fprintf(stderr, "boardsim: bad port in \"%s\"\n", tcp.c_str());
                return 2;
            }
        }
        if (!simulator.startTcp(addr, port, &error)) {
            std::fprintf(stderr, "boardsim: %s\n", error.c_str());
            if (port < 1024)
                std::fprintf(stderr, "boardsim: ports below 1024 need root; try ADDR:1502\n");
            return 1;
        }
        // Prints the port the simulator reports, which startTcp reads back from the bound socket,
        // so port 0 shows the port the system chose.
        std::printf("%s:%u\n", addr.c_str(), static_cast<unsigned>(simulator.port()));
    }
    std::fflush(stdout);
    std::fprintf(stderr, "boardsim: %s; serving until interrupted\n", board.summary().c_str());

    int sig = 0;
    // Waits here until one of the blocked signals arrives; sig receives its number for the exit
    // message.
    sigwait(&signals, &sig);
    simulator.stop();
    std::fprintf(stderr, "boardsim: stopped (%s)\n", strsignal(sig));
    return 0;
}
