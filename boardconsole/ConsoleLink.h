#pragma once
// How the shared pieces of a console (week schedule, parameter transfer) reach the
// board: through the main window's client, unit address, request time-out, link state
// and callback record, as they stand at the moment of each request. A console fills
// one ConsoleLink with closures over its own fields:
//
//     boardconsole::ConsoleLink{
//         [this] { return FModbusClient; }, [this] { return FSlaveAddress; },
//         [this] { return FRequestTimeout; }, [this] { return FConnected; },
//         [this] { return FCallbacks; }}
//
// Callbacks gives the window's FunctionsStr: the shared pieces keep its time-out
// handler (the communication-error window) and exception handler on every request they
// make and put their own reply handler in a copy, so the window's record is never
// changed under the poll.
//
// The link's requests go through the public request operations of TModbusClient only;
// the library that holds this code does not link the communication components itself
// (Quorvel links them statically, Zandrel takes them from libcorvane.so).

#include "comm/ModbusClient.h"

#include <cstdint>
#include <functional>

namespace boardconsole {

struct ConsoleLink {
    std::function<TModbusClient*()> Client;
    std::function<std::uint8_t()> SlaveAddress;
    std::function<std::uint32_t()> RequestTimeout;
    std::function<bool()> Connected;
    std::function<FunctionsStr()> Callbacks;
};

// Register k of a read reply (pMsg at its function code) as a signed 16-bit value.
std::int16_t ReplyRegister(const std::uint8_t* pMsg, unsigned k);
// True when a read reply holds at least `count` registers.
bool ReplyHoldsRegisters(const std::uint8_t* pMsg, std::uint16_t Length, unsigned count);

} // namespace boardconsole
