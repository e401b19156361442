#pragma once
// The one event loop of a program: every handler, timer and Modbus callback runs on
// the thread that runs the loop (the GUI thread). Other threads only post().

#include <cstdint>
#include <functional>

namespace platform {

using Millis = std::int64_t;

class EventLoop {
public:
    using Closure = std::function<void()>;
    using TimerId = std::uint64_t;   // 0 is never a valid id
    using WatchId = std::uint64_t;   // 0 is never a valid id

    enum IoEvents : unsigned { Readable = 1u, Writable = 2u, Error = 4u };

    virtual ~EventLoop() = default;

    // Any thread. The closure runs later on the loop's thread, in posting order.
    virtual void post(Closure closure) = 0;

    // Loop thread. One-shot timer firing once now() has reached now()+delay.
    virtual TimerId startTimer(Millis delay, Closure closure) = 0;
    // Loop thread. Stopping an unknown or already fired timer does nothing.
    virtual void stopTimer(TimerId id) = 0;

    // Loop thread. The callback receives the IoEvents that are ready (Error for
    // POLLERR/POLLHUP/POLLNVAL). Watches are level-triggered.
    virtual WatchId watchFd(int fd, unsigned events, std::function<void(unsigned)> callback) = 0;
    virtual void updateFd(WatchId id, unsigned events) = 0;
    virtual void unwatchFd(WatchId id) = 0;

    // Monotonic milliseconds.
    virtual Millis now() const = 0;

    // Loop thread. Runs the loop (nested when called from a handler) until done()
    // returns true or, with maxWait >= 0, until that much loop time has passed.
    // Returns done(). Used by modal windows and by tests waiting for a reply.
    virtual bool runUntil(const std::function<bool()>& done, Millis maxWait = -1) = 0;
};

} // namespace platform
