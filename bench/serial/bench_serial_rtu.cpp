// Round trips of a read of registers 0-27 of unit 1 over a pseudo-terminal pair,
// answered by a libmodbus RTU server (19200 8E1; a pseudo-terminal does not pace the
// bytes, so this measures the software path: threads, hand-offs, framing): our RTU
// client beside a libmodbus RTU client, each against the same kind of server.
//
// The server runs in a child process, so that the CPU time and the context switches
// counted per round trip are the client's alone. It notes when the write of each reply
// returned (the whole frame goes in one write, so its last byte is then on the
// pseudo-terminal); the client side notes when the reply reached its callback (ours)
// or when modbus_read_registers returned (libmodbus): reply_us is that delay, reply by
// reply, as the requests go one at a time.
//
// Run: bench_serial_rtu --benchmark_min_time=2 --benchmark_repetitions=5
// Counters: cpu_us and ctx_switches per round trip; reply_us_p50 and reply_us_p99.

#include "comm/serial/SerialModbusClient.h"
#include "platform/core/PollEventLoop.h"
#include "tests/comm_serial/PtyPeer.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

std::int64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// A libmodbus RTU server on the master side of the pair, in a child process.
class ServerProcess {
public:
    explicit ServerProcess(int master)
    {
        void* shared = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        FShared = new (shared) Shared;
        FPid = fork();
        if (FPid == 0) {
            Serve(master);
            _exit(0);
        }
    }
    ~ServerProcess()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
        FShared->~Shared();
        munmap(FShared, sizeof *FShared);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // When the write of the n-th reply (from 0) returned; 0 when not known.
    std::int64_t ReplyWrittenAt(std::size_t n) const
    {
        return n < FShared->Replies.load() ? FShared->WrittenAt[n] : 0;
    }

private:
    static constexpr std::size_t MaxReplies = 1 << 20;
    struct Shared {
        std::atomic<std::size_t> Replies{0};
        std::int64_t WrittenAt[MaxReplies];
    };

    void Serve(int master)
    {
        modbus_t* ctx = modbus_new_rtu("/dev/null", 19200, 'E', 8, 1);
        modbus_set_slave(ctx, 1);
        modbus_set_socket(ctx, master);
        modbus_mapping_t* map = modbus_mapping_new(0, 0, 200, 0);
        for (int k = 0; k < 28; ++k)
            map->tab_registers[k] = static_cast<std::uint16_t>(1000 + k);
        std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        for (;;) {
            const int rc = modbus_receive(ctx, query);
            if (rc <= 0)
                continue;
            modbus_reply(ctx, query, rc, map);
            const std::size_t n = FShared->Replies.load();
            if (n < MaxReplies) {
                FShared->WrittenAt[n] = MonotonicNs();
                FShared->Replies.store(n + 1);
            }
        }
    }

    pid_t FPid = -1;
    Shared* FShared = nullptr;
};

// Callback times against the times the replies were written, reply by reply. A reply
// can reach the client before the server's write call has returned (the server may be
// preempted right after the copy): that counts as no delay.
std::vector<std::int64_t> Delays(const ServerProcess& server, const std::vector<std::int64_t>& arrivedAt)
{
    std::vector<std::int64_t> delays;
    delays.reserve(arrivedAt.size());
    for (std::size_t n = 0; n < arrivedAt.size(); ++n)
        if (const std::int64_t written = server.ReplyWrittenAt(n))
            delays.push_back(std::max<std::int64_t>(arrivedAt[n] - written, 0));
    return delays;
}

// CPU time and context switches of the whole process (every thread of the client).
struct Usage {
    double CpuUs = 0;
    double Switches = 0;
    static Usage Now()
    {
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        Usage u;
        u.CpuUs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 + ru.ru_utime.tv_usec + ru.ru_stime.tv_usec;
        u.Switches = static_cast<double>(ru.ru_nvcsw + ru.ru_nivcsw);
        return u;
    }
};

void Report(benchmark::State& state, const Usage& before, std::vector<std::int64_t> delaysNs, int good)
{
    const Usage after = Usage::Now();
    const double n = std::max(good, 1);
    state.counters["cpu_us"] = (after.CpuUs - before.CpuUs) / n;
    state.counters["ctx_switches"] = (after.Switches - before.Switches) / n;
    if (!delaysNs.empty()) {
        std::sort(delaysNs.begin(), delaysNs.end());
        state.counters["reply_us_p50"] = delaysNs[delaysNs.size() / 2] / 1000.0;
        state.counters["reply_us_p99"] = delaysNs[delaysNs.size() * 99 / 100] / 1000.0;
    }
    state.SetItemsProcessed(good);
}

void OurRtuClient(benchmark::State& state)
{
    serialtest::PtyPair pty;
    ServerProcess server(pty.Master);
    setenv("COM9", pty.SlavePath.c_str(), 1);
    platform::PollEventLoop loop;
    TSerialModbusClient client(loop, CommVersion::Older);
    client.SetCommNumber(9);
    client.Open();
    if (!client.IsActive()) {
        state.SkipWithError("port did not open");
        return;
    }
    int good = 0, failed = 0;
    std::vector<std::int64_t> arrived;
    arrived.reserve(1 << 16);
    FunctionsStr callbacks;
    callbacks.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
        arrived.push_back(MonotonicNs());
        ++good;
    };
    callbacks.OnExceptionReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { ++failed; };
    callbacks.OnReplyTimeout = [&](TModbusClient*) { ++failed; };
    const Usage before = Usage::Now();
    for (auto _ : state) {
        const int done = good + failed;
        client.ReadHoldingRegisters(1, 0, 28, 3000, &callbacks);
        loop.runUntil([&] { return good + failed > done; }, 10000);
    }
    Report(state, before, Delays(server, arrived), good);
    client.Close();
    unsetenv("COM9");
    if (failed)
        state.SkipWithError("requests failed");
}

void LibmodbusRtuClient(benchmark::State& state)
{
    serialtest::PtyPair pty;
    ServerProcess server(pty.Master);
    modbus_t* ctx = modbus_new_rtu(pty.SlavePath.c_str(), 19200, 'E', 8, 1);
    modbus_set_slave(ctx, 1);
    if (modbus_connect(ctx) != 0) {
        state.SkipWithError("libmodbus could not open the port");
        modbus_free(ctx);
        return;
    }
    std::uint16_t registers[28];
    int good = 0, failed = 0;
    std::vector<std::int64_t> arrived;
    arrived.reserve(1 << 16);
    const Usage before = Usage::Now();
    for (auto _ : state) {
        if (modbus_read_registers(ctx, 0, 28, registers) == 28) {
            arrived.push_back(MonotonicNs());
            ++good;
        } else {
            ++failed;
        }
    }
    Report(state, before, Delays(server, arrived), good);
    modbus_close(ctx);
    modbus_free(ctx);
    if (failed)
        state.SkipWithError("requests failed");
}

} // namespace

BENCHMARK(OurRtuClient)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(LibmodbusRtuClient)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
