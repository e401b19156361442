#pragma once
// A socket under a TTCPModbusClient in unit tests (TCommTestAccess::MakeTCPClient): the
// test decides when a connection succeeds or fails, what arrives and when the peer
// closes; every frame sent is kept. Like the real socket, it touches nothing of itself
// after a handler that destroyed it (with its client).

#include "comm/ClientSocket.h"

#include <cstdint>
#include <vector>

class FakeSocket : public comm::ClientSocket {
public:
    using Bytes = std::vector<std::uint8_t>;
    using comm::ClientSocket::ClientSocket;

    void open() override
    {
        if (FState != Closed)
            return;
        ++opens;
        FState = Connecting;
        if (raise(OnLookup) && FState == Connecting)
            raise(OnConnecting);
    }
    void close() override
    {
        const bool wasConnected = FState == Connected;
        FState = Closed;
        if (wasConnected)
            raise(OnDisconnect);
    }
    bool active() const override { return FState != Closed; }
    bool connected() const override { return FState == Connected; }
    std::size_t sendBuf(const std::uint8_t* data, std::size_t count) override
    {
        if (FState != Connected)
            return 0;
        sent.emplace_back(data, data + count);
        return count;
    }
    Bytes receiveAll() override
    {
        Bytes data;
        data.swap(FIn);
        return data;
    }

    // Test side.
    void completeConnect()
    {
        if (FState != Connecting)
            return;
        FState = Connected;
        if (raise(OnConnect) && FState == Connected)
            raise(OnWrite);
    }
    void failConnect()
    {
        if (FState != Connecting)
            return;
        if (raiseError(10061))
            FState = Closed;
    }
    void deliver(const Bytes& data)
    {
        if (FState != Connected)
            return;
        FIn = data;
        if (raise(OnRead))  // false: the handler destroyed the socket with its client
            FIn.clear();
    }
    void peerClose()
    {
        if (FState != Connected)
            return;
        FState = Closed;
        raise(OnDisconnect);
    }

    std::vector<Bytes> sent;
    int opens = 0;

private:
    enum { Closed, Connecting, Connected } FState = Closed;
    Bytes FIn;
};
