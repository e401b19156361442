#pragma once
// How a test (or a fuzz target) drives the Modbus clients without a network or a serial
// line. None of this is part of libcorvane.so: it lives in the static libraries `comm`
// (TCP side, wall clock) and `comm_serial` (serial side), which tests link.
//
// A TCP client over a fake socket (comm/testing/FakeSocket.h): the test decides when
// the connection is made and what arrives.
//
//     platform::VirtualEventLoop loop;
//     auto socket = std::make_unique<FakeSocket>(loop);
//     FakeSocket* sock = socket.get();
//     auto client = TCommTestAccess::MakeTCPClient(loop, CommVersion::Current, std::move(socket));
//     client->Open();
//     sock->completeConnect();
//     client->ReadHoldingRegisters(1, 0, 2, 3000, &callbacks);   // sock->sent.back() holds the frame
//     sock->deliver(replyBytes);                                   // the reply path runs here
//
// A serial client over a fake device (comm/testing/FakeSerialDevice.h): the port's five
// threads run as in production; the test plays the line through a TFakeSerialLine.
//
//     auto line = std::make_shared<TFakeSerialLine>();
//     TSerialModbusClient client(loop, CommVersion::Older);
//     TCommTestAccess::SetDeviceFactory(client, [line] { return std::make_unique<TFakeSerialDevice>(line); });
//     client.Open();
//     client.ReadHoldingRegisters(1, 0, 4, 3000, &callbacks);
//     line->WaitWritten(8, std::chrono::seconds(5));    // the request reached the "driver"
//     line->Arrive(replyBytes);                          // arrives in the reader thread
//     serialtest-style: loop.waitForWork(5) until the callback ran (the hand-off is real)
//
// Time-outs are driven by the loop (VirtualEventLoop::advance); nothing here sleeps.

#include "comm/ModbusClient.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace comm {
class ClientSocket;
} // namespace comm
class TTCPModbusClient;
class TSerialModbusClient;
class TCommPort;
class TSerialDevice;

class TCommTestAccess {
public:
    using TDeviceFactory = std::function<std::unique_ptr<TSerialDevice>()>;

    // TCP side (library `comm`).
    // A TCP client whose link is the given socket instead of a real one.
    static std::unique_ptr<TTCPModbusClient> MakeTCPClient(platform::EventLoop& loop, CommVersion version,
                                                           std::unique_ptr<comm::ClientSocket> socket);
    // The value the next TTCPModbusClient::TransactionIdentifier() returns.
    static void SetNextTransactionIdentifier(std::uint16_t value);

    // Serial side (library `comm_serial`).
    // The device that every later open of the port (or of the client's port) uses;
    // by default a termios device.
    static void SetDeviceFactory(TCommPort& port, TDeviceFactory factory);
    static void SetDeviceFactory(TSerialModbusClient& client, TDeviceFactory factory);
    // The port that a serial client owns.
    static TCommPort& Port(TSerialModbusClient& client);
    // Worker threads of the port alive now (0 while closed).
    static int ThreadCount(const TCommPort& port);
};

namespace comm {

using WallClock = std::function<std::chrono::system_clock::time_point()>;
// Puts a fake clock behind CurrentDateTimeStr and the daily log files; an empty
// function restores the system clock.
void SetWallClock(WallClock clock);

} // namespace comm
