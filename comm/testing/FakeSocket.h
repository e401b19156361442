#pragma once
// A socket under a TTCPModbusClient in unit tests: the test decides when a connection
// succeeds or fails, what arrives and when the peer closes; every frame sent is kept.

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
        raise(OnLookup);
        if (FState == Connecting)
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
        raise(OnConnect);
        if (FState == Connected)
            raise(OnWrite);
    }
    void failConnect()
    {
        if (FState != Connecting)
            return;
        raiseError(10061);
        FState = Closed;
    }
    void deliver(const Bytes& data)
    {
        if (FState != Connected)
            return;
        FIn = data;
        raise(OnRead);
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
