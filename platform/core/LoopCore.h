#pragma once
// Shared bookkeeping of the loops that we implement ourselves (virtual and poll):
// a thread-safe post queue, an ordered timer table and the fd watch table.
//
// The post queue is the hand-off of every worker thread into the loop's thread, so a
// round allocates nothing: posted closures are taken by swapping the queue's vector
// with an emptied one kept from an earlier round.

#include "EventLoop.h"

#include <poll.h>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

class LoopCore {
public:
    // Any thread. Returns true when the queue was empty: only then must the loop's
    // thread be woken (a post onto a non-empty queue finds a wake-up on its way).
    bool post(EventLoop::Closure c);
    // Loop thread. Runs everything posted so far, in posting order (later posts wait
    // for the next call; a closure may run the loop again). Returns how many ran.
    int runPosted();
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
    // with wakeFd (an eventfd, may be -1), drains wakeFd when it fired (then *woken is
    // set, if given) and runs the ready callbacks. Returns true if any callback ran.
    bool pollFds(int timeoutMs, int wakeFd, bool* woken = nullptr);

private:
    using Batch = std::vector<EventLoop::Closure>;

    std::mutex FPostMutex;
    Batch FPosted;
    // Emptied batches whose storage the next rounds reuse (loop thread only). More
    // than one only while a closure runs the loop again.
    std::vector<Batch> FSpareBatches;
    std::uint64_t FNextTimerId = 1;
    std::map<std::pair<Millis, std::uint64_t>, EventLoop::Closure> FTimers;  // (due, id)
    std::map<std::uint64_t, Millis> FTimerDue;
    std::uint64_t FNextWatchId = 1;
    std::map<EventLoop::WatchId, Watch> FWatches;
    // Reused by pollFds from call to call (a nested call makes its own).
    std::vector<::pollfd> FPollFds;
    std::vector<EventLoop::WatchId> FPollIds;
};

} // namespace platform
