/*
 * Gives the TCP client tests a fixture, run once per CommVersion, that builds a TTCPModbusClient
 * over a FakeSocket on a virtual event loop and turns each client event and per-request callback
 * into one text line in log. SetUp resets the transaction counter, hands the socket to the client
 * and installs the hooks. Connect opens the link, completes it and empties the log. Read sends a
 * function-3 request, and Answer builds the matching reply from the last frame's transaction
 * identifier and feeds it in through the fake socket.
 */
#pragma once
// The fixture of the TCP client tests: the client base and the TCP client on a
// virtual-time loop with a fake socket, every event of the client written to `log`.
// Every test runs for both versions of the components (the instantiation is in
// test_tcp_client.cpp).

#include "comm/TCPModbusClient.h"
#include "comm/testing/CommTestAccess.h"
#include "comm/testing/FakeSocket.h"
#include "platform/core/VirtualEventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;


// BytesToHexStr takes a 16-bit count, so n is narrowed to it; this text is what the log lines are
// compared against.
inline std::string Hex(const std::uint8_t* p, std::size_t n)
{
    return BytesToHexStr(p, static_cast<std::uint16_t>(n));
}
inline std::string Hex(const Bytes& b)
{
    return Hex(b.data(), b.size());
}

// A Modbus TCP reply to a function-3 read of the given registers.
inline Bytes ReadReply(std::uint16_t tid, std::uint8_t unit, const std::vector<std::uint16_t>& regs)
{
    // MBAP header: transaction identifier high byte first, protocol identifier 0, then a length
    // that counts the unit, function and byte-count bytes plus the data. For two registers that is
    // 3 + 4 = 7, a byte count of 4, and 13 bytes in all.
    Bytes b{static_cast<std::uint8_t>(tid >> 8), static_cast<std::uint8_t>(tid), 0, 0, 0,
            static_cast<std::uint8_t>(3 + 2 * regs.size()), unit, 3, static_cast<std::uint8_t>(2 * regs.size())};
    for (auto r : regs) {
        b.push_back(static_cast<std::uint8_t>(r >> 8));
        b.push_back(static_cast<std::uint8_t>(r));
    }
    return b;
}

// Takes the frame by value, adds two bytes and has AppendCrc16 fill them with the CRC-16 of
// everything before them, low byte first.
inline Bytes Rtu(Bytes b)
{
    b.resize(b.size() + 2);
    AppendCrc16(b.data(), b.size() - 2);
    return b;
}


class TcpClient : public ::testing::TestWithParam<CommVersion> {
protected:
    void SetUp() override
    {
        // Each test's first request carries transaction identifier 0, whatever ran before. The
        // client owns the socket; sock stays a plain pointer the test uses to complete connects
        // and deliver bytes.
        TCommTestAccess::SetNextTransactionIdentifier(0);
        auto socket = std::make_unique<FakeSocket>(loop);
        sock = socket.get();
        client = TCommTestAccess::MakeTCPClient(loop, GetParam(), std::move(socket));
        client->SetServerAddress("192.168.1.20");
        client->SetReconnect(false);
        Hook(*client);
        // The per-request callbacks log the unit and the reply bytes, so a test can see whether a
        // request ended in a good reply, an exception or a timeout.
        fs.OnGoodReply = [this](TModbusClient*, std::uint8_t unit, const std::uint8_t* p, std::uint16_t len) {
            log.push_back("OnGoodReply " + std::to_string(unit) + " " + Hex(p, len));
        };
        fs.OnExceptionReply = [this](TModbusClient*, std::uint8_t unit, const std::uint8_t* p, std::uint16_t len) {
            log.push_back("OnExceptionReply " + std::to_string(unit) + " " + Hex(p, len));
        };
        fs.OnReplyTimeout = [this](TModbusClient*) { log.push_back("OnReplyTimeout"); };
    }

    // OnConnect also checks that the socket is passed as the sender, and OnClose tells the
    // client's own close from the socket's.
    void Hook(TTCPModbusClient& c)
    {
        c.OnSend = [this](TModbusClient*, const std::uint8_t* p, std::uint16_t n) { log.push_back("OnSend " + Hex(p, n)); };
        c.OnReceiv = [this](TModbusClient*, const std::uint8_t*, std::uint16_t n) {
            log.push_back("OnReceiv " + std::to_string(n));
        };
        c.OnError = [this](TModbusClient*, const std::string& m) { log.push_back("OnError " + m); };
        c.OnRequest = [this](TModbusClient*, std::uint32_t n) { log.push_back("OnRequest " + std::to_string(n)); };
        c.OnResponse = [this](TModbusClient*, std::uint32_t n) { log.push_back("OnResponse " + std::to_string(n)); };
        c.OnException = [this](TModbusClient*, std::uint32_t n) { log.push_back("OnException " + std::to_string(n)); };
        c.OnTimeout = [this](TModbusClient*, std::uint32_t n) { log.push_back("OnTimeout " + std::to_string(n)); };
        c.OnConnect = [this](void* sender, comm::ClientSocket* s) {
            EXPECT_EQ(sender, static_cast<void*>(s));
            log.push_back("OnConnect");
        };
        c.OnDisconnect = [this](void*, comm::ClientSocket*) { log.push_back("OnDisconnect"); };
        c.OnClose = [this, &c](void* sender) {
            log.push_back(sender == static_cast<void*>(&c) ? "OnClose client" : "OnClose socket");
        };
        c.OnEvent = [this](void*, const std::string& m) { log.push_back(m); };
    }

    // The log is cleared after the handshake, so a test's expected lines start at its own first
    // request.
    void Connect()
    {
        client->Open();
        sock->completeConnect();
        log.clear();
    }
    bool Current() const { return GetParam() == CommVersion::Current; }
    std::size_t Ring() const { return Current() ? 40 : 20; }
    // Reads the transaction identifier of the last frame sent, high byte first. Something must
    // have been sent, since back() on an empty vector is undefined.
    std::uint16_t LastTid() const
    {
        const Bytes& f = sock->sent.back();
        return static_cast<std::uint16_t>(f[0] << 8 | f[1]);
    }
    bool Read(std::uint16_t address = 0, std::uint16_t quantity = 2, std::uint32_t timeout = 3000)
    {
        return client->ReadHoldingRegisters(1, address, quantity, timeout, &fs);
    }
    // Echoes LastTid so that the client can match the reply to its outstanding request.
    void Answer(const std::vector<std::uint16_t>& regs = {0x1234, 0x5678})
    {
        sock->deliver(ReadReply(LastTid(), 1, regs));
    }

    platform::VirtualEventLoop loop;
    FakeSocket* sock = nullptr;
    std::unique_ptr<TTCPModbusClient> client;
    FunctionsStr fs;
    std::vector<std::string> log;
};
