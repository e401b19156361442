/*
 * Runs a non-blocking IPv4 TCP client on the event loop. open() resolves the address, starts
 * connect() and watches for writability. onFd then sends each loop event to onConnectReady while
 * connecting, and to readAvailable, flushOut and an SO_ERROR check once connected. sendBuf writes
 * straight to the kernel and parks what is refused in FOut, which flushOut drains when the socket
 * turns writable. Every handler runs through raise or raiseError, which use the FAlive weak
 * pointer to detect destruction, while FGeneration, bumped by every closeFd, lets callers notice a
 * close or re-open made inside a handler.
 */
#include "comm/ClientSocket.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace comm {

namespace {
// One read event takes at most this much; the rest comes with the next event.
constexpr std::size_t MaxReadChunk = 65536;
} // namespace

ClientSocket::ClientSocket(platform::EventLoop& loop) : FLoop(loop) {}

ClientSocket::~ClientSocket()
{
    // Silent: no event may reach an owner that is being destroyed.
    OnLookup = nullptr;
    OnConnecting = nullptr;
    OnConnect = nullptr;
    OnDisconnect = nullptr;
    OnRead = nullptr;
    OnWrite = nullptr;
    OnError = nullptr;
    closeFd();
}

bool ClientSocket::active() const
{
    return FState != State::Closed;
}

bool ClientSocket::connected() const
{
    return FState == State::Connected;
}

// Returns true when no handler is set. The copy keeps the running std::function alive if the
// handler assigns a new one to the event. The weak pointer comes from FAlive, which dies with the
// socket, so it expires when the handler destroyed the socket and the caller stops before touching
// members.
bool ClientSocket::raise(const Event& event)
{
    if (!event)
        return true;
    const std::weak_ptr<bool> alive = FAlive;
    Event copy = event;  // the handler may replace the event
    copy(*this);
    return !alive.expired();
}

bool ClientSocket::raiseError(int code)
{
    if (!OnError)
        return true;
    const std::weak_ptr<bool> alive = FAlive;
    ErrorEvent copy = OnError;
    int errorCode = code;
    copy(*this, errorCode);
    return !alive.expired();
}

void ClientSocket::open()
{
    if (FState != State::Closed)
        return;
    // Snapshot to detect a close or re-open from inside OnLookup or OnConnecting: either one bumps
    // FGeneration or leaves FState other than Connecting.
    const std::uint64_t generation = FGeneration;
    FState = State::Connecting;
    if (!raise(OnLookup) || FGeneration != generation || FState != State::Connecting)
        return;

    addrinfo hints{};
    // Only IPv4 stream addresses are requested, and only the first result is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const std::string port = std::to_string(FPort);
    // An empty address, a failed lookup and an empty result list all end as EHOSTUNREACH, reported
    // later from the loop.
    if (FAddress.empty() || ::getaddrinfo(FAddress.c_str(), port.c_str(), &hints, &result) != 0 || !result) {
        if (result)
            ::freeaddrinfo(result);
        deferError(EHOSTUNREACH);
        return;
    }
    sockaddr_storage target{};
    // The address is copied out because result is freed before connect().
    std::memcpy(&target, result->ai_addr, result->ai_addrlen);
    const socklen_t targetLength = result->ai_addrlen;
    ::freeaddrinfo(result);

    FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (FFd < 0) {
        deferError(errno);
        return;
    }
    // Requests are small and answered one at a time: never wait for Nagle.
    int one = 1;
    ::setsockopt(FFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    if (!raise(OnConnecting) || FGeneration != generation || FState != State::Connecting)
        return;

    // EINPROGRESS is the usual answer of a non-blocking connect. Any other error fails at once,
    // and the descriptor is closed here first.
    if (::connect(FFd, reinterpret_cast<const sockaddr*>(&target), targetLength) != 0 && errno != EINPROGRESS) {
        const int code = errno;
        ::close(FFd);
        FFd = -1;
        deferError(code);
        return;
    }
    // Connected or in progress: writable means the outcome is known.
    FWatch = FLoop.watchFd(FFd, platform::EventLoop::Writable, [this](unsigned events) { onFd(events); });
}

// Example: open() with an empty address leaves FState Connecting and returns. On the next loop
// turn fail(EHOSTUNREACH) raises OnError and closes the socket; no OnDisconnect follows because
// the state was never Connected. If the socket is closed first, closeFd stops this timer.
void ClientSocket::deferError(int code)
{
    // Reported from the loop, like an asynchronous connection failure, so that the
    // caller of open() never sees its own handlers re-entered.
    FState = State::Connecting;
    FDeferred = FLoop.startTimer(0, [this, code] {
        FDeferred = 0;
        fail(code);
    });
}

// While connecting, any event means the outcome of connect is known. Once connected, reading comes
// before writing and the error check. Each step rechecks FAlive and FGeneration because its
// handlers may destroy or close the socket.
void ClientSocket::onFd(unsigned events)
{
    if (FState == State::Connecting) {
        onConnectReady();
        return;
    }
    if (FState != State::Connected)
        return;
    const std::uint64_t generation = FGeneration;
    const std::weak_ptr<bool> alive = FAlive;
    if (events & platform::EventLoop::Readable) {
        readAvailable();
        if (alive.expired() || FGeneration != generation)
            return;
    }
    if (events & platform::EventLoop::Writable) {
        flushOut();
        if (alive.expired() || FGeneration != generation)
            return;
    }
    // When Readable is also set, recv in readAvailable has already met the error or the end of
    // stream. A zero SO_ERROR here still fails, as ECONNRESET.
    if ((events & platform::EventLoop::Error) && !(events & platform::EventLoop::Readable)) {
        int code = 0;
        socklen_t length = sizeof code;
        ::getsockopt(FFd, SOL_SOCKET, SO_ERROR, &code, &length);
        fail(code != 0 ? code : ECONNRESET);
    }
}

void ClientSocket::onConnectReady()
{
    int code = 0;
    socklen_t length = sizeof code;
    // SO_ERROR holds the result of the non-blocking connect. If getsockopt itself fails, its errno
    // is taken as the failure.
    if (::getsockopt(FFd, SOL_SOCKET, SO_ERROR, &code, &length) != 0)
        code = errno;
    if (code != 0) {
        fail(code);
        return;
    }
    FState = State::Connected;
    // From here on only reads are watched. sendBuf adds Writable back only when a backlog forms,
    // so the loop is not woken on every turn.
    FLoop.updateFd(FWatch, platform::EventLoop::Readable);
    const std::uint64_t generation = FGeneration;
    if (!raise(OnConnect) || FGeneration != generation || FState != State::Connected)
        return;
    // The socket can take data now.
    raise(OnWrite);
}

// Reads chunks of 4096 bytes until the socket is empty or FIn holds at least MaxReadChunk bytes,
// so one event can carry up to 4095 bytes past the limit. EINTR retries; EAGAIN ends the loop
// without error.
void ClientSocket::readAvailable()
{
    bool peerClosed = false;
    int errorCode = 0;
    FIn.clear();
    std::uint8_t chunk[4096];
    while (FIn.size() < MaxReadChunk) {
        const ssize_t n = ::recv(FFd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            FIn.insert(FIn.end(), chunk, chunk + n);
            continue;
        }
        if (n == 0)
            peerClosed = true;
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            errorCode = errno;
        break;
    }
    const std::uint64_t generation = FGeneration;
    // Data is delivered before any error or end of stream is reported. The clear drops bytes that
    // OnRead did not take with receiveAll and keeps FIn empty outside OnRead.
    if (!FIn.empty()) {
        if (!raise(OnRead))
            return;
        FIn.clear();
        if (FGeneration != generation)
            return;
    }
    if (errorCode != 0) {
        fail(errorCode);
    } else if (peerClosed) {
        closeFd();
        raise(OnDisconnect);
    }
}

// The swap hands over the buffer and leaves FIn empty, so a second call within the same OnRead
// returns nothing.
std::vector<std::uint8_t> ClientSocket::receiveAll()
{
    std::vector<std::uint8_t> data;
    data.swap(FIn);
    return data;
}

std::size_t ClientSocket::sendBuf(const std::uint8_t* data, std::size_t count)
{
    if (FState != State::Connected || count == 0)
        return 0;
    // Once a backlog exists, new data only joins its end, so bytes leave in call order. Erasing
    // the sent prefix first stops FOut from growing with bytes already sent.
    if (!FOut.empty()) {
        // Behind a backlog: keep the order. Drop what has gone out before growing.
        if (FOutPos > 0) {
            FOut.erase(FOut.begin(), FOut.begin() + static_cast<std::ptrdiff_t>(FOutPos));
            FOutPos = 0;
        }
        FOut.insert(FOut.end(), data, data + count);
        return count;
    }
    std::size_t sent = 0;
    while (sent < count) {
        // Example: count is 100 and the kernel takes 60, then reports EAGAIN. The other 40 bytes
        // go to FOut, FOutBlocked is set, Writable is watched, and 100 is still returned.
        const ssize_t n = ::send(FFd, data + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // The failure shows up as an error event on the loop; the bytes are lost
            // with the link.
            const int code = errno;
            // Only one deferred failure is queued at a time. The timer checks the state again
            // because the socket may have closed before it fires.
            if (FDeferred == 0)
                FDeferred = FLoop.startTimer(0, [this, code] {
                    FDeferred = 0;
                    if (FState == State::Connected)
                        fail(code);
                });
            return count;
        }
        break;
    }
    if (sent < count) {
        FOut.insert(FOut.end(), data + sent, data + count);
        FOutBlocked = true;
        FLoop.updateFd(FWatch, platform::EventLoop::Readable | platform::EventLoop::Writable);
    }
    return count;
}

// Sends the backlog from FOutPos on until the kernel refuses or all of it is out. EAGAIN waits for
// the next Writable event, and a send that returns 0 fails as EPIPE.
void ClientSocket::flushOut()
{
    while (FOutPos < FOut.size()) {
        const ssize_t n = ::send(FFd, FOut.data() + FOutPos, FOut.size() - FOutPos, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            FOutPos += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        fail(n < 0 ? errno : EPIPE);
        return;
    }
    // Fully drained: Writable is no longer watched, and OnWrite is raised only when an earlier
    // send had been blocked.
    FOut.clear();
    FOutPos = 0;
    FLoop.updateFd(FWatch, platform::EventLoop::Readable);
    if (FOutBlocked) {
        FOutBlocked = false;
        raise(OnWrite);
    }
}

void ClientSocket::fail(int code)
{
    // Taken before OnError, whose handler may change the state. If the handler destroyed, closed
    // or re-opened the socket, the generation check stops the rest.
    const bool wasConnected = FState == State::Connected;
    const std::uint64_t generation = FGeneration;
    if (!raiseError(code) || FGeneration != generation)
        return;  // the handler destroyed, closed or re-opened the socket
    closeFd();
    if (wasConnected)
        raise(OnDisconnect);
}

void ClientSocket::close()
{
    const bool wasConnected = FState == State::Connected;
    if (FState == State::Closed)
        return;
    closeFd();
    if (wasConnected)
        raise(OnDisconnect);
}

// Bumps FGeneration first so that code waiting on a handler sees the close. Then it stops the
// deferred timer, drops the watch, closes the descriptor and clears the backlog. It raises no
// event itself.
void ClientSocket::closeFd()
{
    ++FGeneration;
    if (FDeferred != 0) {
        FLoop.stopTimer(FDeferred);
        FDeferred = 0;
    }
    if (FWatch != 0) {
        FLoop.unwatchFd(FWatch);
        FWatch = 0;
    }
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    FState = State::Closed;
    FOut.clear();
    FOutPos = 0;
    FOutBlocked = false;
}

} // namespace comm

namespace {

// Converts a kernel address to text and a host-order port. Families other than IPv4 and IPv6 give
// an empty address and port 0.
comm::ClientSocket::Endpoint endpointOf(const sockaddr_storage& ss)
{
    comm::ClientSocket::Endpoint e;
    char text[INET6_ADDRSTRLEN] = {};
    if (ss.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(ss);
        if (::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text))
            e.Address = text;
        e.Port = ntohs(in.sin_port);
    } else if (ss.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(ss);
        if (::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text))
            e.Address = text;
        e.Port = ntohs(in6.sin6_port);
    }
    return e;
}

} // namespace

namespace comm {

ClientSocket::Endpoint ClientSocket::localEndpoint() const
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    // Outside Connected, or when getsockname fails, the empty Endpoint is returned.
    if (FState != State::Connected || ::getsockname(FFd, reinterpret_cast<sockaddr*>(&ss), &len) != 0)
        return {};
    return endpointOf(ss);
}

ClientSocket::Endpoint ClientSocket::remoteEndpoint() const
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (FState != State::Connected || ::getpeername(FFd, reinterpret_cast<sockaddr*>(&ss), &len) != 0)
        return {};
    return endpointOf(ss);
}

} // namespace comm
