// The simulator's life: construction, start and stop, and the server thread that
// waits on the listening socket, the TCP connections and the pseudo-terminal at once
// and hands what arrives to the TCP and RTU framing (TcpServer.cpp, RtuServer.cpp).

#include "sim/SimulatorImpl.h"

#include "sim/Personality.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sim {

// Milliseconds on the steady clock, which never jumps back when the wall clock is set, so
// deadlines and the RTU silence gap measured with it stay valid.
Millis steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// --- Impl -----------------------------------------------------------------------------------

void Simulator::Impl::askControl()
{
    // The ticket is the count after this request; the server thread copies controlAsked into
    // controlDone at the top of each loop turn, so controlDone reaching the ticket means a turn
    // began after this call.
    std::unique_lock lock(controlMutex);
    const std::uint64_t ticket = ++controlAsked;
    lock.unlock();
    wake();
    // Waiting here from the server thread itself, for instance inside a hook, would block the only
    // thread that can acknowledge, so the call returns at once; it also returns when no thread
    // runs.
    if (!isRunning || std::this_thread::get_id() == thread.get_id())
        return;
    lock.lock();
    // Waits at most two seconds; stop() clears isRunning and notifies, which also ends the wait.
    controlCv.wait_for(lock, std::chrono::seconds(2), [&] { return controlDone >= ticket || !isRunning; });
}

Simulator::Impl::Impl(Simulator& s) : self(s)
{
    // Allocates one bank of 65536 holding registers and no coils, discrete inputs or input
    // registers, so every 16-bit address indexes tab_registers.
    mapping = modbus_mapping_new(0, 0, 65536, 0);
}

Simulator::Impl::~Impl()
{
    if (mapping)
        modbus_mapping_free(mapping);
}

void Simulator::Impl::wake()
{
    // Before startThread or after teardown there is no eventfd and nothing happens; writing 1 adds
    // to the counter, so several wakes before the thread reads it collapse into one poll event.
    if (wakeFd >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto rc = ::write(wakeFd, &one, sizeof one);
    }
}

void Simulator::Impl::teardown()
{
    // Connections first, then the listener, both pseudo-terminal ends and the eventfd, then the
    // libmodbus contexts; closeFd leaves -1 behind, so a second teardown does nothing more.
    for (auto& c : connections)
        closeFd(c.fd);
    connections.clear();
    connectionCount = 0;
    closeFd(listenFd);
    closeFd(ptyMaster);
    closeFd(ptySlave);
    closeFd(wakeFd);
    if (parser) {
        modbus_set_socket(parser, -1);
        modbus_free(parser);
        parser = nullptr;
    }
    if (listenCtx) {
        modbus_free(listenCtx);
        listenCtx = nullptr;
    }
    closeFd(parserPair[0]);
    closeFd(parserPair[1]);
    rtuIn.clear();
}

// Waits real time, returning early (false) when stop() was called.
bool Simulator::Impl::pause(Millis ms)
{
    // Example: pause(500) at steady time 10000 ends at 10500; each poll lasts at most a second,
    // and a wake-up drains the eventfd and loops, checking stopping again.
    const Millis end = steadyNowMs() + ms;
    while (!stopping) {
        const Millis left = end - steadyNowMs();
        if (left <= 0)
            return true;
        pollfd p{wakeFd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<Millis>(left, 1000))) > 0) {
            // The loop looks at the flags behind a wake-up on its next turn anyway.
            std::uint64_t v;
            [[maybe_unused]] auto r = ::read(wakeFd, &v, sizeof v);
        }
    }
    return false;
}

// One two-second deadline, taken before the first attempt, bounds all retries of this write
// together.
bool Simulator::Impl::writeAll(int fd, const std::uint8_t* data, std::size_t len)
{
    std::size_t done = 0;
    const Millis deadline = steadyNowMs() + 2000;
    while (done < len) {
        // Over TCP, send with MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE;
        // in RTU mode plain write serves the pseudo-terminal and the parser pair alike.
        ssize_t n = transport == Transport::Tcp ? ::send(fd, data + done, len - done, MSG_NOSIGNAL)
                                                : ::write(fd, data + done, len - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full buffer waits up to 50 ms for room and retries until the deadline or a stop; a
        // zero return or any other error reports failure.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && steadyNowMs() < deadline && !stopping) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
            continue;
        }
        return false;
    }
    return true;
}

void Simulator::Impl::run()
{
    constexpr Millis kRtuGapMs = 30;
    while (!stopping) {
        // Each turn applies a pending dropConnections, opens or closes the listener by
        // refuseUntil, acknowledges control requests and only then polls.
        if (dropAll.exchange(false)) {
            for (auto& c : connections)
                closeFd(c.fd);
            connections.clear();
            connectionCount = 0;
        }
        if (transport == Transport::Tcp) {
            const Millis until = refuseUntil;
            if (until > steadyNowMs())
                closeFd(listenFd);
            else
                reopenListen();
        }
        {
            std::lock_guard lock(controlMutex);
            controlDone = controlAsked;
        }
        // Notified after controlMutex is released; each waiter in askControl rechecks controlDone
        // against its own ticket.
        controlCv.notify_all();

        std::vector<pollfd> fds;
        // The eventfd is always index 0, the listener (when open) index 1, connections follow from
        // firstConn in vector order, and the pseudo-terminal, when present, is last.
        fds.push_back({wakeFd, POLLIN, 0});
        if (listenFd >= 0)
            fds.push_back({listenFd, POLLIN, 0});
        const std::size_t firstConn = fds.size();
        for (auto& c : connections)
            fds.push_back({c.fd, POLLIN, 0});
        if (ptyMaster >= 0)
            fds.push_back({ptyMaster, POLLIN, 0});

        int timeout = 1000;
        // With RTU bytes pending, poll ends when 30 ms of silence will have passed since the last
        // byte: last byte at 1000 and now 1010 gives a 20 ms timeout.
        if (!rtuIn.empty())
            timeout = static_cast<int>(std::max<Millis>(0, rtuLastByte + kRtuGapMs - steadyNowMs()));
        if (transport == Transport::Tcp && listenFd < 0 && listenCtx) {
            const Millis left = refuseUntil - steadyNowMs();
            // While refusing, poll wakes no later than refuseUntil so the listener reopens
            // promptly; a deadline already past gives 0.
            timeout = static_cast<int>(std::clamp<Millis>(left, 0, timeout));
        }
        int rc = ::poll(fds.data(), fds.size(), timeout);
        if (rc < 0 && errno != EINTR)
            break;
        if (stopping)
            break;
        if (fds[0].revents & POLLIN) {
            std::uint64_t v;
            [[maybe_unused]] auto r = ::read(wakeFd, &v, sizeof v);
        }
        std::size_t i = 1;
        if (listenFd >= 0) {
            if (fds[i].revents & POLLIN) {
                // A socket accepted here joins connections after the poll set was built, so it is
                // first polled on the next turn and the walk below does not reach it.
                int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd >= 0) {
                    int one = 1;
                    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    connections.push_back({fd, {}});
                    connectionCount = connections.size();
                }
            }
            ++i;
        }
        // Connections: the vector may not change while we walk the poll results,
        // except for closing, which we collect.
        const std::size_t nConn = fds.size() - firstConn - (ptyMaster >= 0 ? 1 : 0);
        std::vector<int> toClose;
        // Poll entries and connections share their order, so fds[firstConn + k] belongs to
        // connections[k].
        for (std::size_t k = 0; k < nConn && k < connections.size(); ++k) {
            const short re = fds[firstConn + k].revents;
            if (!re)
                continue;
            bool keep = true;
            if (re & (POLLIN | POLLHUP | POLLERR))
                onTcpReadable(connections[k], keep);
            if (!keep)
                toClose.push_back(connections[k].fd);
            if (stopping)
                break;
        }
        if (!toClose.empty()) {
            std::erase_if(connections, [&](Connection& c) {
                if (std::find(toClose.begin(), toClose.end(), c.fd) == toClose.end())
                    return false;
                closeFd(c.fd);
                return true;
            });
            connectionCount = connections.size();
        }
        if (ptyMaster >= 0) {
            const short re = fds.back().revents;
            if (re & POLLIN) {
                std::uint8_t buf[512];
                ssize_t n = ::read(ptyMaster, buf, sizeof buf);
                if (n > 0) {
                    if (rtuIn.size() > 2 * MODBUS_RTU_MAX_ADU_LENGTH)
                        rtuIn.clear();   // a stream without pauses is no request
                    rtuIn.insert(rtuIn.end(), buf, buf + n);
                    rtuLastByte = steadyNowMs();
                    // Each read restarts the silence timer and cuts only frames whose length the
                    // header shows; the rest waits for an idle turn.
                    processRtu(false);
                }
            } else if (!rtuIn.empty() && steadyNowMs() - rtuLastByte >= kRtuGapMs) {
                // No new bytes this turn: once 30 ms have passed since the last one, whatever is
                // buffered is treated as a finished transmission.
                processRtu(true);
            }
        }
    }
}

bool Simulator::Impl::startThread(std::string* error)
{
    // Non-blocking, so the reads in run and pause never hang on an empty counter.
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        if (error)
            *error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    // On failure the eventfd stays open; startTcp and startPty call teardown to close it.
    if (!setupParser(error))
        return false;
    stopping = false;
    refuseUntil = 0;
    dropAll = false;
    // isRunning is set before the thread exists, so running() is true as soon as this returns.
    isRunning = true;
    thread = std::thread([this] { run(); });
    return true;
}

// --- Simulator ------------------------------------------------------------------------------

Simulator::Simulator() : FImpl(std::make_unique<Impl>(*this)) {}

Simulator::~Simulator()
{
    stop();
}

void Simulator::stop()
{
    Impl& d = *FImpl;
    // Only a started thread is joined: stopping plus a wake make run leave its poll, and the join
    // waits for a request in progress, whose pauses return early once stopping is set.
    if (d.thread.joinable()) {
        d.stopping = true;
        d.wake();
        d.thread.join();
    }
    // Clearing isRunning and notifying releases any askControl waiter before teardown closes the
    // descriptors.
    d.isRunning = false;
    d.controlCv.notify_all();
    d.teardown();
}

// These read state without the request mutex: isRunning and port are atomics, transport and
// slavePath are set before the thread starts.
bool Simulator::running() const { return FImpl->isRunning; }
std::uint16_t Simulator::port() const { return FImpl->port; }
std::string Simulator::slavePath() const { return FImpl->slavePath; }
Transport Simulator::transport() const { return FImpl->transport; }

// Holding this mutex stalls request handling on the server thread, which takes it for each
// request.
std::recursive_mutex& Simulator::mutex() const { return FImpl->mutex; }

} // namespace sim
