// The command-line tool as a demo user runs it: start, read the path or address it
// prints, talk to it with libmodbus's client, stop it with a signal.
#include "tests/sim/ModbusPeer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

using sim::test::ModbusPeer;

namespace {

// A running boardsim with its standard output on a pipe.
class Tool {
public:
    // Forks a child whose standard output is the write end of a pipe and which execs BOARDSIM_PATH
    // with args, exiting with 127 if execv fails. If pipe() fails, FPid and FOut stay -1 and no
    // child is started.
    explicit Tool(std::vector<std::string> args)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            // The argv pointers point into exe and the by-value args, which stay alive in the
            // child until execv replaces it.
            std::vector<char*> argv;
            std::string exe = BOARDSIM_PATH;
            argv.push_back(exe.data());
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent closes the write end before keeping the read end, so read() sees end of file
        // once the child exits instead of blocking.
        FOut = out[0];
    }
    // A tool that wait() has already reaped has FPid -1 and is left alone; one still running is
    // killed and reaped so that no zombie remains.
    ~Tool()
    {
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
        if (FOut >= 0)
            ::close(FOut);
    }

    // The first line of standard output, waiting up to 5 s.
    std::string firstLine()
    {
        std::string line;
        // Chunks are appended until one holds a newline; anything read after that newline is
        // discarded with the rest of the string.
        while (line.find('\n') == std::string::npos) {
            pollfd p{FOut, POLLIN, 0};
            // The 5 s limit applies to each poll, so output that trickles in can take longer in
            // total.
            if (::poll(&p, 1, 5000) <= 0)
                return {};
            char buf[256];
            const ssize_t n = ::read(FOut, buf, sizeof buf);
            // End of file or a read error gives an empty line, which callers treat as the tool
            // having printed nothing, for example after exiting on a bind failure.
            if (n <= 0)
                return {};
            line.append(buf, static_cast<std::size_t>(n));
        }
        return line.substr(0, line.find('\n'));
    }

    // Sends sig and returns the exit status (-1 if it did not end within 5 s).
    int stop(int sig)
    {
        ::kill(FPid, sig);
        return wait();
    }
    int wait()
    {
        // Checks 500 times, 10 ms apart, which gives roughly 5 s before giving up.
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (::waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                // Uses the shell convention for deaths by signal, so the SIGKILL from the
                // destructor would read as 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        return -1;
    }

private:
    pid_t FPid = -1;
    int FOut = -1;
};

} // namespace

TEST(BoardsimTool, ServesJ7OnAPseudoTerminalUntilInterrupted)
{
    // After --pty the tool prints the slave path. The --set version=1012 must come back in
    // register 248 over RTU at unit 1.
    Tool tool({"j7", "--pty", "--set", "version=1012"});
    const std::string path = tool.firstLine();
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    ModbusPeer peer = ModbusPeer::rtu(path, 1);
    ASSERT_TRUE(peer) << peer.error();
    std::vector<std::uint16_t> v;
    ASSERT_TRUE(peer.read(248, 2, v)) << peer.error();
    EXPECT_EQ(v[0], 1012);
    // An exit status of 0 means the tool handled SIGINT and shut down by itself rather than dying
    // from the signal.
    EXPECT_EQ(tool.stop(SIGINT), 0);
}

TEST(BoardsimTool, ServesJ7OverTcpAtAGivenPort)
{
    // Port 0 lets the tool pick a free port, which it reports in its first line as address:port.
    Tool tool({"j7", "--tcp", "127.0.0.34:0", "--unit", "12", "--reply-delay", "5"});
    const std::string where = tool.firstLine();
    ASSERT_EQ(where.rfind("127.0.0.34:", 0), 0u) << where;
    // The port is parsed from the text after the first colon; the read of register 208 then shows
    // the unit given by --unit.
    const int port = std::stoi(where.substr(where.find(':') + 1));
    ASSERT_GT(port, 0);
    ModbusPeer peer = ModbusPeer::tcp("127.0.0.34", static_cast<std::uint16_t>(port), 12);
    ASSERT_TRUE(peer) << peer.error();
    std::vector<std::uint16_t> v;
    ASSERT_TRUE(peer.read(208, 1, v)) << peer.error();
    EXPECT_EQ(v[0], 12);
    EXPECT_EQ(tool.stop(SIGTERM), 0);
}

TEST(BoardsimTool, ServesPort502WithoutAPortGiven)
{
    Tool tool({"j7", "--tcp", "127.0.0.35", "--verbose"});
    const std::string where = tool.firstLine();
    // Binding port 502 usually fails without privileges, so the tool exits having printed nothing
    // and the test is skipped, reporting the exit status.
    if (where.empty())
        GTEST_SKIP() << "port 502 needs root (exit " << tool.wait() << ")";
    EXPECT_EQ(where, "127.0.0.35:502");
    ModbusPeer peer = ModbusPeer::tcp("127.0.0.35", 502, 1);
    ASSERT_TRUE(peer) << peer.error();
    std::vector<std::uint16_t> v;
    ASSERT_TRUE(peer.read(0, 28, v)) << peer.error();
    EXPECT_EQ(tool.stop(SIGTERM), 0);
}

TEST(BoardsimTool, RefusesBadArguments)
{
    // Each case must make the tool exit with 1 or 2. A hang shows as -1 and a failed exec as 127,
    // so either fails the check.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"j7"},
        {"j7", "--pty", "--tcp", "127.0.0.1"},
        {"k9", "--pty"},
        {"j7", "--tcp", "127.0.0.1:70000"},
        {"j7", "--tcp", "localhost:1502"},
        {"j7", "--pty", "--set", "address=300"},
        {"j7", "--pty", "--set", "noequals"},
        {"j7", "--pty", "--frobnicate"},
        {"j7", "--pty", "--reply-delay", "-5"},
    };
    for (const auto& args : bad) {
        Tool tool(args);
        const int rc = tool.wait();
        EXPECT_TRUE(rc == 1 || rc == 2) << "exit " << rc << " for " << (args.empty() ? "" : args[0]) << " "
                                        << args.size() << " args";
    }
}
