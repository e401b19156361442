#pragma once
// A serial client on the fake serial device, its request timer on a virtual clock, as the
// soak and the fuzz target of the reply assembly drive it: the port's five threads run
// as in production; bytes arrive one piece at a time, each let through once the one
// before has reached the client, so that pieces stay pieces and a run replays.
//
// The client's OnReceiv is taken here (it counts what the client received).

#include "comm/serial/CommPort.h"
#include "comm/serial/SerialModbusClient.h"
#include "comm/testing/CommTestAccess.h"
#include "comm/testing/FakeSerialDevice.h"
#include "platform/core/VirtualEventLoop.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace serialtest {

class TFakeLineClient {
public:
    explicit TFakeLineClient(CommVersion version) : Client(Loop, version)
    {
        Line->NoModemLines = true;   // like a pseudo-terminal or a plain adapter: no line polling
        TCommTestAccess::SetDeviceFactory(Client, [line = Line] { return std::make_unique<TFakeSerialDevice>(line); });
        Client.OnReceiv = [this](TModbusClient*, const std::uint8_t*, std::uint16_t n) { FReceived += n; };
    }

    // The bytes arrive on the line; returns once the client has taken them, false when
    // they did not reach it within 10 s.
    bool Deliver(const std::vector<std::uint8_t>& bytes)
    {
        const std::uint64_t target = FReceived + bytes.size();
        Line->Arrive(bytes);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (FReceived < target) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            Loop.waitForWork(5);
        }
        return true;
    }

    // The fake line keeps what it was given: once the writer has put out what is left of
    // the frames sent (a repeat drops what its predecessor had not sent yet), forget it,
    // so that a long run stays flat. False when the writer did not empty the output
    // within 10 s.
    bool ForgetWrites()
    {
        TCommPort& port = TCommTestAccess::Port(Client);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port.OutBuffUsed() > 0) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::yield();   // the writer is about to run: a sleep would cost far more
        }
        std::lock_guard lock(Line->Mutex);
        Line->Tx.clear();
        Line->TxTaken = 0;
        return true;
    }

    platform::VirtualEventLoop Loop;
    std::shared_ptr<TFakeSerialLine> Line = std::make_shared<TFakeSerialLine>();
    TSerialModbusClient Client;

private:
    std::uint64_t FReceived = 0;
};

} // namespace serialtest
