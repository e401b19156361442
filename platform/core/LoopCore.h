#pragma once
// Shared bookkeeping of the loops that we implement ourselves (virtual and poll):
// a thread-safe post queue, an ordered timer table and the fd watch table.

#include "EventLoop.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

class LoopCore {
public:
    void post(EventLoop::Closure c);
    // Takes everything posted so far (later posts wait for the next call).
    std::deque<EventLoop::Closure> takePosted();
    bool hasPosted();

    EventLoop::TimerId addTimer(Millis due, EventLoop::Closure c);
    void removeTimer(EventLoop::TimerId id);
    // Earliest due time, or -1 when no timer runs.
    Millis nextDue() const;
    // Removes and returns the earliest timer due at or before t (ties in start order).
    bool popDue(Millis t, EventLoop::Closure& out);

    struct Watch {
        int fd;
        unsigned events;
        std::function<void(unsigned)> callback;
    };
    EventLoop::WatchId addWatch(int fd, unsigned events, std::function<void(unsigned)> cb);
    void updateWatch(EventLoop::WatchId id, unsigned events);
    void removeWatch(EventLoop::WatchId id);
    const std::map<EventLoop::WatchId, Watch>& watches() const { return FWatches; }
    // Polls the watched fds for up to timeoutMs (-1 = forever, 0 = no wait) together
    // with wakeFd (may be -1) and runs the ready callbacks. Returns true if any ran.
    bool pollFds(int timeoutMs, int wakeFd);

private:
    std::mutex FPostMutex;
    std::deque<EventLoop::Closure> FPosted;
    std::uint64_t FNextTimerId = 1;
    std::map<std::pair<Millis, std::uint64_t>, EventLoop::Closure> FTimers;  // (due, id)
    std::map<std::uint64_t, Millis> FTimerDue;
    std::uint64_t FNextWatchId = 1;
    std::map<EventLoop::WatchId, Watch> FWatches;
};

} // namespace platform
