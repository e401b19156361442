// Round trips of a read of registers 0-27 of unit 1 over a pseudo-terminal pair,
// answered by a libmodbus RTU server (19200 8E1; a pseudo-terminal does not pace the
// bytes, so this measures the software path: threads, hand-off, framing).
// Run: bench_serial_rtu [--benchmark_min_time=2]

#include "comm/serial/SerialModbusClient.h"
#include "platform/core/PollEventLoop.h"
#include "tests/comm_serial/PtyPeer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void OurRtuClient(benchmark::State& state)
{
    serialtest::PtyPair pty;
    serialtest::RtuServer server(pty.Master, 1);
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
    FunctionsStr callbacks;
    callbacks.OnGoodReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { ++good; };
    callbacks.OnExceptionReply = [&](TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) { ++failed; };
    callbacks.OnReplyTimeout = [&](TModbusClient*) { ++failed; };
    for (auto _ : state) {
        const int before = good + failed;
        client.ReadHoldingRegisters(1, 0, 28, 3000, &callbacks);
        loop.runUntil([&] { return good + failed > before; }, 10000);
    }
    client.Close();
    unsetenv("COM9");
    if (failed)
        state.SkipWithError("requests failed");
    state.SetItemsProcessed(good);
}

void LibmodbusRtuClient(benchmark::State& state)
{
    serialtest::PtyPair pty;
    serialtest::RtuServer server(pty.Master, 1);
    modbus_t* ctx = modbus_new_rtu(pty.SlavePath.c_str(), 19200, 'E', 8, 1);
    modbus_set_slave(ctx, 1);
    if (modbus_connect(ctx) != 0) {
        state.SkipWithError("libmodbus could not open the port");
        modbus_free(ctx);
        return;
    }
    std::uint16_t registers[28];
    int good = 0, failed = 0;
    for (auto _ : state) {
        if (modbus_read_registers(ctx, 0, 28, registers) == 28)
            ++good;
        else
            ++failed;
    }
    modbus_close(ctx);
    modbus_free(ctx);
    if (failed)
        state.SkipWithError("requests failed");
    state.SetItemsProcessed(good);
}

} // namespace

BENCHMARK(OurRtuClient)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(LibmodbusRtuClient)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
