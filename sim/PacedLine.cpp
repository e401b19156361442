/*
 * Relays bytes between a far serial device and a new pseudo-terminal, delaying each byte by the
 * time it would take on a real line at the configured baud rate. LinePacer stamps each byte with
 * its arrival time. A background thread polls both ends, moves due bytes to their destination and
 * sleeps until the next arrival, new input or a wake-up. start opens the far device, the
 * pseudo-terminal and an eventfd, then launches the thread; stop wakes the thread through the
 * eventfd, joins it and closes every descriptor.
 */
#include "sim/PacedLine.h"

#include "sim/SerialPty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace sim {

// Rounds up to whole nanoseconds. For example, at 9600 baud and 10 bits: (10,000,000,000 + 9599) /
// 9600 = 1,041,667 ns. Zero baud gives zero, so bytes pass without delay.
Nanos characterTime(unsigned baud, unsigned bitsPerCharacter)
{
    if (baud == 0)
        return Nanos{0};
    const std::uint64_t bitsNs = std::uint64_t{bitsPerCharacter} * 1'000'000'000ull;
    return Nanos{static_cast<Nanos::rep>((bitsNs + baud - 1) / baud)};
}

void LinePacer::push(const std::uint8_t* data, std::size_t size, Nanos now)
{
    for (std::size_t i = 0; i < size; ++i) {
        // A byte starts on the wire when it is written or when the one before has
        // left, whichever is later, and is whole at the far end a character later.
        FLineFree = std::max(FLineFree, now) + FCharTime;
        FInFlight.push_back({data[i], FLineFree});
    }
}

// Arrival times are pushed in non-decreasing order because FLineFree only grows. Stopping at the
// first byte that is not yet due therefore leaves no due byte behind. Returns how many bytes were
// appended.
std::size_t LinePacer::takeArrived(Nanos now, std::vector<std::uint8_t>& out)
{
    std::size_t n = 0;
    while (!FInFlight.empty() && FInFlight.front().arrival <= now) {
        out.push_back(FInFlight.front().value);
        FInFlight.pop_front();
        ++n;
    }
    return n;
}

namespace {

Nanos clockNow()
{
    return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
}

// Resetting the descriptor to -1 makes a second teardown harmless.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// cfmakeraw switches off echo and line editing. CLOCAL ignores the modem control lines, and CREAD
// enables the receiver.
void makeRaw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return;   // not a terminal: nothing to switch off
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(fd, TCSANOW, &tio);
}

// errno is read here, before any other call can overwrite it.
void fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
}

// A sender that never reads must not make the relay hoard without end.
constexpr std::size_t kMaxBuffered = 64 * 1024;

} // namespace

struct PacedLine::Impl {
    // One direction: bytes read from `from` travel through the pacer, then wait in
    // `arrived` until `to` takes them.
    struct Direction {
        int* from;
        int* to;
        LinePacer pacer;
        std::vector<std::uint8_t> arrived;
        bool open = true;   // false once either end has gone: the wire is cut
    };

    int farFd = -1;
    int nearMaster = -1;
    int nearSlave = -1;   // held open so that the master never sees a hang-up between the program's opens
    int wakeFd = -1;
    std::string slavePath;
    std::atomic<bool> stopping{false};
    std::thread thread;

    void teardown()
    {
        closeFd(farFd);
        closeFd(nearMaster);
        closeFd(nearSlave);
        closeFd(wakeFd);
        slavePath.clear();
    }

    // Writes as much as the non-blocking descriptor accepts. On EAGAIN the rest stays queued for a
    // later pass. A zero write or any other error cuts this direction and discards what was
    // waiting.
    static void deliver(Direction& d)
    {
        std::size_t done = 0;
        while (done < d.arrived.size()) {
            const ssize_t n = ::write(*d.to, d.arrived.data() + done, d.arrived.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break;
            d.open = false;
            done = d.arrived.size();
        }
        d.arrived.erase(d.arrived.begin(), d.arrived.begin() + static_cast<std::ptrdiff_t>(done));
    }

    // Drains input until EAGAIN, but returns early once the held bytes reach kMaxBuffered. The
    // rest stays in the kernel, and run stops polling this input until deliveries bring the total
    // back under the cap.
    static void receive(Direction& d)
    {
        std::uint8_t buf[4096];
        for (;;) {
            const ssize_t n = ::read(*d.from, buf, sizeof buf);
            if (n > 0) {
                d.pacer.push(buf, static_cast<std::size_t>(n), clockNow());
                if (d.pacer.size() + d.arrived.size() >= kMaxBuffered)
                    return;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return;
            d.open = false;   // end of file or an error: the far program is gone
            return;
        }
    }

    void run(Nanos charTime)
    {
        // The first direction runs from the pseudo-terminal to the far device, the second the
        // other way. Descriptors are held by pointer into Impl.
        Direction dirs[2] = {
            {&nearMaster, &farFd, LinePacer(charTime), {}, true},
            {&farFd, &nearMaster, LinePacer(charTime), {}, true},
        };
        while (!stopping.load()) {
            const Nanos now = clockNow();
            bool anyInFlight = false;
            Nanos nextArrival{0};
            // Five entries: the wake descriptor, plus at most one read and one write entry for
            // each of the two directions.
            pollfd fds[5];
            nfds_t count = 0;
            fds[count++] = {wakeFd, POLLIN, 0};
            for (Direction& d : dirs) {
                if (!d.open) {
                    d.arrived.clear();
                    continue;
                }
                d.pacer.takeArrived(now, d.arrived);
                deliver(d);
                if (d.pacer.size() + d.arrived.size() < kMaxBuffered)
                    fds[count++] = {*d.from, POLLIN, 0};
                if (!d.arrived.empty())
                    fds[count++] = {*d.to, POLLOUT, 0};
                if (!d.pacer.empty()) {
                    nextArrival = anyInFlight ? std::min(nextArrival, d.pacer.nextArrival()) : d.pacer.nextArrival();
                    anyInFlight = true;
                }
            }
            // The wait lasts until the earliest pending arrival. With nothing in flight, ppoll
            // blocks until input, writability or a wake-up.
            timespec timeout{};
            if (anyInFlight) {
                const auto wait = std::max(Nanos{0}, nextArrival - now);
                timeout.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
                timeout.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
            }
            // The eventfd is never read. It is written only by stop, after which stopping ends the
            // loop.
            const int ready = ::ppoll(fds, count, anyInFlight ? &timeout : nullptr, nullptr);
            if (ready < 0 && errno != EINTR)
                return;
            if (ready <= 0)
                continue;
            // Index 0, the wake descriptor, is skipped. The events check limits receive to read
            // entries; writability is handled by deliver at the top of the next pass. A hang-up or
            // error on an input also calls receive, which sees end of file or an error and closes
            // that direction.
            for (nfds_t i = 1; i < count; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                for (Direction& d : dirs)
                    if (d.open && *d.from == fds[i].fd && fds[i].events == POLLIN)
                        receive(d);
            }
        }
    }
};

PacedLine::PacedLine() : FImpl(std::make_unique<Impl>()) {}

PacedLine::~PacedLine() { stop(); }

bool PacedLine::start(const std::string& farDevice, std::string* error, LineSettings settings)
{
    // Any running relay is stopped first, so start can be called again on the same object.
    stop();
    Impl& d = *FImpl;
    // O_NONBLOCK lets receive and deliver return on EAGAIN instead of stalling the relay thread.
    d.farFd = ::open(farDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (d.farFd < 0) {
        fail(error, "open " + farDevice);
        d.teardown();
        return false;
    }
    makeRaw(d.farFd);

    if (!openSerialPty(d.nearMaster, d.nearSlave, d.slavePath, error)) {
        d.teardown();
        return false;
    }

    d.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d.wakeFd < 0) {
        fail(error, "eventfd");
        d.teardown();
        return false;
    }
    // stopping must be cleared here, because an earlier stop left it true.
    d.stopping = false;
    const Nanos charTime = characterTime(settings.baud, settings.bitsPerCharacter);
    // The thread holds Impl by reference. This is sound because the destructor calls stop, which
    // joins the thread before Impl is freed.
    d.thread = std::thread([&d, charTime] { d.run(charTime); });
    return true;
}

void PacedLine::stop()
{
    Impl& d = *FImpl;
    if (d.thread.joinable()) {
        d.stopping = true;
        const std::uint64_t one = 1;
        // The result is ignored: any non-zero eventfd count is enough to wake ppoll.
        [[maybe_unused]] const ssize_t n = ::write(d.wakeFd, &one, sizeof one);
        d.thread.join();
    }
    // teardown also runs when no thread was started, so slavePath returns empty after stop.
    d.teardown();
}

std::string PacedLine::slavePath() const { return FImpl->slavePath; }

} // namespace sim
