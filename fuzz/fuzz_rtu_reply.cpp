// The serial client's reply assembly: bytes arrive through a fake serial device in
// pieces, pass the port's reader and hand-off threads as in production, and are joined
// into a reply on the loop's thread. The request time-out runs on a virtual clock.
//
// Each piece is let through only once the one before it has reached the client, so a
// piece arrives as one read, as the input cuts it, and a run replays exactly.
//
// Besides not crashing or reading past what arrived: every request ends exactly once
// (commcheck::RequestLedger), a reply reaches a callback only when its unit, function
// code, length and CRC fit the request, no piece is lost on the way to the client, and
// once the input is done, time alone ends every request.
//
// Input: byte 0: bit 0 older version, bits 1-7 the quantity - 1 of the first read
// (unit 1). Then operations, op = byte & 7, arg = byte >> 3:
//   0-4 one piece of the next `len` bytes (len = the byte after op; fewer at the end)
//   5   a request: two bytes: function (3, 6 or 16 by b % 3) and unit (b >> 2), quantity
//   6   time passes: arg x 100 ms + 1 ms
//   7   arg 0: the operator closes and opens the port; otherwise as 0-4
#include "fuzz/FuzzSupport.h"
#include "tests/comm/RequestLedger.h"
#include "tests/comm_serial/FakeLineClient.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t RequestTimeout = 1000;

void fail(const std::string& what)
{
    std::fprintf(stderr, "property broken: %s\n", what.c_str());
    std::abort();
}

// One open client per version, kept from input to input: opening a port starts five
// threads, which would cost more than the input itself.
struct Bench : serialtest::TFakeLineClient {
    explicit Bench(CommVersion version) : TFakeLineClient(version)
    {
        Client.Open();
        FUZZ_CHECK(Client.IsActive());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static Bench older(CommVersion::Older);
    static Bench current(CommVersion::Current);
    Bench& bench = data[0] & 1 ? older : current;
    TSerialModbusClient& client = bench.Client;
    commcheck::RequestLedger ledger(commcheck::Framing::Rtu, false, fail);
    FUZZ_CHECK(client.StackCount() == 0);

    auto request = [&](std::uint8_t function, std::uint8_t unit, std::uint16_t quantity) {
        commcheck::RequestShape shape{unit, function, quantity, {}};
        static const std::uint16_t values[125] = {};
        ledger.Issue(shape, [&](const FunctionsStr* f) {
            switch (function) {
            case 3: return client.ReadHoldingRegisters(unit, 0, quantity, RequestTimeout, f);
            case 6: return client.WriteSingleRegister(unit, 0, quantity, RequestTimeout, f);
            default: return client.WriteMultipleRegisters(unit, 0, quantity, values, RequestTimeout, f);
            }
        });
    };
    request(3, 1, static_cast<std::uint16_t>(1 + (data[0] >> 1)));

    std::size_t pos = 1;
    auto next = [&]() -> std::uint8_t { return pos < size ? data[pos++] : 0; };
    while (pos < size) {
        const std::uint8_t op = next();
        const unsigned arg = op >> 3;
        switch (op & 7) {
        case 5: {
            static const std::uint8_t functions[] = {3, 6, 16};
            const std::uint8_t which = next();
            const std::uint8_t quantity = next();
            const std::uint8_t function = functions[which % 3];
            request(function, static_cast<std::uint8_t>(which >> 2),
                    static_cast<std::uint16_t>(function == 6 ? quantity : 1 + quantity % 125));
            break;
        }
        case 6:
            bench.Loop.advance(arg * 100 + 1);
            break;
        case 7:
            if (arg == 0) {
                ledger.Emptying([&] { client.Close(); });
                client.Open();
                FUZZ_CHECK(client.IsActive());
                break;
            }
            [[fallthrough]];
        default: {
            const std::size_t length = std::min<std::size_t>(next(), size - pos);
            const std::vector<std::uint8_t> piece(data + pos, data + pos + length);
            pos += length;
            if (piece.empty())
                break;
            if (!bench.Deliver(piece))
                fail("a piece did not reach the client");
            break;
        }
        }
        ledger.CheckSettled();
        if (client.StackCount() > 0)
            FUZZ_CHECK(client.ModbusTimer().running());
        FUZZ_CHECK(ledger.Live() == client.StackCount());
    }

    // Left alone, every request times out in turn; the next input starts on an empty queue.
    bench.Loop.advance(static_cast<platform::Millis>(client.RingSize() * 3 * RequestTimeout + RequestTimeout));
    FUZZ_CHECK(ledger.Live() == 0);
    FUZZ_CHECK(client.StackCount() == 0);
    FUZZ_CHECK(bench.ForgetWrites());
    if (std::getenv("FUZZ_TRACE"))   // what an input did, for checking the seeds
        std::fprintf(stderr, "%s\n", ledger.Summary().c_str());
    return 0;
}
