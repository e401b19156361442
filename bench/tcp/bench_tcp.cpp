// Sequential function-3 reads of 125 registers over loopback against one libmodbus server:
// our TCP client on the poll loop against a plain libmodbus client doing the same loop.
// Prints both rates and their ratio at the end.

#include "comm/TCPModbusClient.h"
#include "platform/core/PollEventLoop.h"
#include "bench/LoopbackAddresses.h"
#include "tests/comm/LibmodbusServer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

const char* const Address = bench::TcpReadAddress;
LibmodbusServer* Server = nullptr;

void BM_OurClient(benchmark::State& state)
{
    platform::PollEventLoop loop;
    TTCPModbusClient client(loop, CommVersion::Current);
    client.SetServerAddress(Address);
    client.Open();
    // Waits up to 5000 on the poll loop for the connection, then skips this benchmark instead of
    // timing requests that cannot be sent.
    if (!loop.runUntil([&] { return client.IsActive(); }, 5000)) {
        state.SkipWithError("cannot connect");
        return;
    }
    bool done = false;
    std::uint16_t last = 0;
    FunctionsStr fs;
    fs.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t* p, std::uint16_t) {
        // Offset 250 is the last of the 125 registers: 2 bytes before the register data, then 2
        // bytes per register for registers 0 .. 123. Since main stores i in register i, it reads
        // 124.
        last = ReadWordBE(p, 2 + 2 * 124);
        done = true;
    };
    // A time-out also ends the wait, so one lost reply costs one iteration rather than stalling
    // the loop; the response count below catches it.
    fs.OnReplyTimeout = [&](TModbusClient*) { done = true; };
    for (auto _ : state) {
        done = false;
        client.ReadHoldingRegisters(1, 0, 125, 1000, &fs);
        // Each iteration sends one request and runs the loop until its reply or time-out, so the
        // reads never overlap.
        loop.runUntil([&] { return done; }, 5000);
        benchmark::DoNotOptimize(last);
    }
    // Every iteration must have produced a counted response; a time-out makes the count fall short
    // of the iterations.
    if (client.GetResponses() != state.iterations())
        state.SkipWithError("a read failed");
    state.SetItemsProcessed(state.iterations());
    client.Close();
}

void BM_LibmodbusClient(benchmark::State& state)
{
    modbus_t* ctx = modbus_new_tcp(Address, 502);
    if (!ctx || modbus_connect(ctx) != 0) {
        if (ctx)
            modbus_free(ctx);
        state.SkipWithError("cannot connect");
        return;
    }
    // Unit 1, the same unit our client addresses.
    modbus_set_slave(ctx, 1);
    std::uint16_t regs[125];
    std::int64_t failures = 0;
    for (auto _ : state) {
        // The call returns the number of registers read, so anything other than 125 counts as a
        // failure.
        if (modbus_read_registers(ctx, 0, 125, regs) != 125)
            ++failures;
        benchmark::DoNotOptimize(regs[124]);
    }
    if (failures)
        state.SkipWithError("a read failed");
    state.SetItemsProcessed(state.iterations());
    modbus_close(ctx);
    modbus_free(ctx);
}

// Real time is measured because most of each read is spent waiting on the socket, not on the CPU.
BENCHMARK(BM_OurClient)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LibmodbusClient)->MinTime(2.0)->UseRealTime();

// Keeps the reads per second of every run to print the ratio at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With repetitions: the median over them, not the spread figures.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            // This counter comes from SetItemsProcessed, so its value is reads per second.
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end())
                rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::unique_ptr<LibmodbusServer> server;
    try {
        server = std::make_unique<LibmodbusServer>(Address);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s (port 502 needs root)\n", e.what());
        return 1;
    }
    Server = server.get();
    // Register i holds i, so each read's last register is 124.
    for (int i = 0; i < LibmodbusServer::Registers; ++i)
        server->SetReg(i, static_cast<std::uint16_t>(i));
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = 0, theirs = 0;
    for (const auto& [name, rate] : reporter.rates) {
        // This is a prefix test, because the reported names carry suffixes added by MinTime and
        // UseRealTime.
        if (name.rfind("BM_OurClient", 0) == 0)
            ours = rate;
        if (name.rfind("BM_LibmodbusClient", 0) == 0)
            theirs = rate;
    }
    // A skipped or failed run leaves its rate at 0, and then no ratio is printed.
    if (ours > 0 && theirs > 0)
        std::printf("\nour client: %.0f reads/s, libmodbus client: %.0f reads/s, ratio %.2f\n", ours, theirs,
                    ours / theirs);
    benchmark::Shutdown();
    return 0;
}
