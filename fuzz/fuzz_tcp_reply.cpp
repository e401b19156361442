// The TCP client's reply path, in Modbus TCP framing and in RTU framing over TCP, on a
// fake socket and a virtual clock. The input is a script: a first byte that sets the
// client up, then operations, most of them one read of the bytes that follow (so a
// reply arrives whole, cut into reads, mixed with garbage, or not at all), others a
// new request, time passing, the server closing, the operator's Close or Open, and a
// connection attempt that succeeds or fails.
//
// Besides not crashing or reading past a read (AddressSanitizer): every request ends
// exactly once or is emptied by Open (commcheck::RequestLedger), a reply reaches a
// callback only when it fits the request, and the queue never sticks: on a live link a
// queued request always has its timer running, and once the script is done, time alone
// ends every request (without Reconnect, which holds them by design).
//
// Input: byte 0: bit 0 RTU framing (current version only), bit 1 older version,
// bit 2 Reconnect, bits 3-7 the quantity - 1 of the first read (unit 1, register 0).
// Then operations, op = byte & 7, arg = byte >> 3:
//   0-2 one read of the next `len` bytes (len = the byte after op; fewer at the end)
//   3   a request: two bytes: function (3, 6 or 16 by b % 3) and unit (b >> 2), quantity
//   4   time passes: arg x 100 ms + 1 ms
//   5   the server closes the link
//   6   arg odd: the operator's Open, even: Close
//   7   a connection attempt under way: arg odd succeeds, even fails
#include "comm/TCPModbusClient.h"
#include "comm/testing/CommTestAccess.h"
#include "comm/testing/FakeSocket.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/VirtualEventLoop.h"
#include "tests/comm/RequestLedger.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t RequestTimeout = 1000;
constexpr std::uint32_t ReconnectInterval = 1000;

class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    bool done() const { return FPos >= FSize; }
    std::uint8_t byte() { return done() ? 0 : FData[FPos++]; }
    std::vector<std::uint8_t> take(std::size_t n)
    {
        n = std::min(n, FSize - FPos);
        std::vector<std::uint8_t> out(FData + FPos, FData + FPos + n);
        FPos += n;
        return out;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

void fail(const std::string& what)
{
    std::fprintf(stderr, "property broken: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Script in(data, size);
    const std::uint8_t setup = in.byte();
    const bool rtu = setup & 1;
    const CommVersion version = !rtu && (setup & 2) ? CommVersion::Older : CommVersion::Current;
    const bool reconnect = setup & 4;

    platform::VirtualEventLoop loop;
    TCommTestAccess::SetNextTransactionIdentifier(0);
    commcheck::RequestLedger ledger(rtu ? commcheck::Framing::Rtu : commcheck::Framing::Tcp, reconnect, fail);
    auto socket = std::make_unique<FakeSocket>(loop);
    FakeSocket* sock = socket.get();
    std::unique_ptr<TTCPModbusClient> client = TCommTestAccess::MakeTCPClient(loop, version, std::move(socket));
    client->SetServerAddress("192.168.1.20");
    if (rtu)
        client->SetTCPModbusMode(mmRTUModbus);
    client->SetReconnect(reconnect);
    client->SetReconnectInterval(ReconnectInterval);
    ledger.Emptying([&] { client->Open(); });
    sock->completeConnect();

    auto request = [&](std::uint8_t function, std::uint8_t unit, std::uint16_t quantity) {
        commcheck::RequestShape shape{unit, function, quantity, {}};
        static const std::uint16_t values[125] = {};
        ledger.Issue(shape, [&](const FunctionsStr* f) {
            switch (function) {
            case 3: return client->ReadHoldingRegisters(unit, 0, quantity, RequestTimeout, f);
            case 6: return client->WriteSingleRegister(unit, 0, quantity, RequestTimeout, f);
            default: return client->WriteMultipleRegisters(unit, 0, quantity, values, RequestTimeout, f);
            }
        });
    };
    request(3, 1, static_cast<std::uint16_t>(1 + (setup >> 3)));

    while (!in.done()) {
        const std::uint8_t op = in.byte();
        const unsigned arg = op >> 3;
        switch (op & 7) {
        case 0:
        case 1:
        case 2: {
            const std::size_t length = in.byte();
            sock->deliver(in.take(length));
            break;
        }
        case 3: {
            static const std::uint8_t functions[] = {3, 6, 16};
            const std::uint8_t which = in.byte();
            const std::uint8_t quantity = in.byte();
            const std::uint8_t function = functions[which % 3];
            request(function, static_cast<std::uint8_t>(which >> 2),
                    static_cast<std::uint16_t>(function == 6 ? quantity : 1 + quantity % 125));
            break;
        }
        case 4:
            loop.advance(arg * 100 + 1);
            break;
        case 5:
            sock->peerClose();
            break;
        case 6:
            if (arg & 1)
                ledger.Emptying([&] { client->Open(); });
            else
                client->Close();
            break;
        case 7:
            if (sock->active() && !sock->connected()) {
                if (arg & 1)
                    sock->completeConnect();
                else
                    sock->failConnect();
            }
            break;
        }
        ledger.CheckSettled();
        if (client->LinkState() == TLinkState::Connected && client->IsActive() && client->StackCount() > 0)
            FUZZ_CHECK(client->ModbusTimer().running());
        FUZZ_CHECK(client->StackCount() <= client->RingSize());
        FUZZ_CHECK(ledger.Live() == client->StackCount());
    }

    // Left alone on a live link, every request times out in turn.
    if (!reconnect && client->LinkState() == TLinkState::Connected) {
        loop.advance(static_cast<platform::Millis>(client->RingSize() * 3 * RequestTimeout + RequestTimeout));
        FUZZ_CHECK(ledger.Live() == 0);
        FUZZ_CHECK(client->StackCount() == 0);
    }
    ledger.Emptying([&] { client.reset(); });
    FUZZ_CHECK(ledger.Live() == 0);
    if (std::getenv("FUZZ_TRACE"))   // what an input did, for checking the seeds
        std::fprintf(stderr, "%s\n", ledger.Summary().c_str());
    return 0;
}
