#pragma once
// Non-blocking TCP client socket on the event loop (SOCK_CLOEXEC, MSG_NOSIGNAL).
// Events, in the order a connection produces them:
//   open():  OnLookup, OnConnecting (both inside the call), later OnConnect then OnWrite,
//            or OnError when the connection fails (the socket is then closed, no OnDisconnect);
//   data:    OnRead (call receiveAll() inside it to take the bytes of this read event);
//   sending: data the kernel does not take at once is buffered and sent when possible;
//            OnWrite follows when such a backlog has drained;
//   end:     OnDisconnect when the peer closes or the link fails (OnError first for a
//            failure), and from close() on a connected socket before close() returns.
// Every event may call open() or close() on this socket, or destroy it (with its owner):
// nothing of a destroyed socket is touched afterwards. The destructor closes silently.
// The I/O methods are virtual so that tests can put a fake socket under a client.

#include "comm/CommExport.h"
#include "platform/core/EventLoop.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace comm {

class CORVANE_API ClientSocket {
public:
    using Event = std::function<void(ClientSocket& Socket)>;
    using ErrorEvent = std::function<void(ClientSocket& Socket, int& ErrorCode)>;

    explicit ClientSocket(platform::EventLoop& loop);
    virtual ~ClientSocket();
    ClientSocket(const ClientSocket&) = delete;
    ClientSocket& operator=(const ClientSocket&) = delete;

    // Taken at the next open().
    void setAddress(const std::string& address) { FAddress = address; }
    const std::string& address() const { return FAddress; }
    void setPort(int port) { FPort = port; }
    int port() const { return FPort; }

    // Starts connecting; does nothing while connecting or connected.
    virtual void open();
    // Closes; raises OnDisconnect before returning when the socket was connected.
    virtual void close();
    // Connecting or connected.
    virtual bool active() const;
    virtual bool connected() const;
    // Sends or buffers all count bytes; returns count, or 0 when not connected.
    virtual std::size_t sendBuf(const std::uint8_t* data, std::size_t count);
    // The bytes of the current read event (empty outside OnRead).
    virtual std::vector<std::uint8_t> receiveAll();

    // The two ends of the connection as the kernel sees them (empty address and
    // port 0 while not connected).
    struct Endpoint {
        std::string Address;
        int Port = 0;
    };
    virtual Endpoint localEndpoint() const;
    virtual Endpoint remoteEndpoint() const;

    Event OnLookup;
    Event OnConnecting;
    Event OnConnect;
    Event OnDisconnect;
    Event OnRead;
    Event OnWrite;
    ErrorEvent OnError;

    platform::EventLoop& loop() const { return FLoop; }

protected:
    // For fakes: raise an event with the same re-entrancy rules as the real socket.
    // Both return false when the handler destroyed the socket.
    bool raise(const Event& event);
    bool raiseError(int code);

private:
    enum class State { Closed, Connecting, Connected };
    CORVANE_LOCAL void onFd(unsigned events);
    CORVANE_LOCAL void onConnectReady();
    CORVANE_LOCAL void readAvailable();
    CORVANE_LOCAL void flushOut();
    CORVANE_LOCAL void fail(int code);
    CORVANE_LOCAL void closeFd();
    CORVANE_LOCAL void deferError(int code);

    platform::EventLoop& FLoop;
    std::string FAddress;
    int FPort = 502;
    int FFd = -1;
    State FState = State::Closed;
    platform::EventLoop::WatchId FWatch = 0;
    platform::EventLoop::TimerId FDeferred = 0;
    std::vector<std::uint8_t> FIn;
    std::vector<std::uint8_t> FOut;  // backlog; bytes before FOutPos have been sent
    std::size_t FOutPos = 0;
    bool FOutBlocked = false;
    std::uint64_t FGeneration = 0;  // bumped by every close, so events can see a re-open
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);  // expires with the socket
};

} // namespace comm
