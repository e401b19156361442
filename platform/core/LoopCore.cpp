/*
 * Keeps the state that a hand-written event loop works from: a mutex-guarded queue of posted
 * closures, timers ordered by due time, and fd watches polled with poll(2). Only post and
 * hasPosted take the mutex; everything else runs on the loop thread without locking. The loop
 * thread drains the queue with runPosted, uses nextDue to choose a timeout for pollFds, and takes
 * expired timers one by one with popDue. Timers live in two maps, one keyed by (due, id) and one
 * by id, and addTimer, removeTimer and popDue keep them in step.
 */
#include "LoopCore.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool LoopCore::post(EventLoop::Closure c)
{
    std::lock_guard lock(FPostMutex);
    FPosted.push_back(std::move(c));
    // A size of 1 after the push means the queue was empty before, so three quick posts return
    // true, false, false.
    return FPosted.size() == 1;
}

int LoopCore::runPosted()
{
    Batch batch;
    if (!FSpareBatches.empty()) {
        batch = std::move(FSpareBatches.back());
        FSpareBatches.pop_back();
    }
    {
        std::lock_guard lock(FPostMutex);
        if (FPosted.empty()) {
            FSpareBatches.push_back(std::move(batch));
            return 0;
        }
        // The queue goes on in the spare's storage: later posts allocate nothing.
        batch.swap(FPosted);
    }
    // Closures run outside the lock, so they can post without deadlocking. What they post lands in
    // FPosted, which now uses the spare's storage, and waits for the next call.
    for (auto& c : batch)
        c();
    const int ran = static_cast<int>(batch.size());
    batch.clear();   // keeps the storage
    FSpareBatches.push_back(std::move(batch));
    return ran;
}

bool LoopCore::hasPosted()
{
    std::lock_guard lock(FPostMutex);
    return !FPosted.empty();
}

EventLoop::TimerId LoopCore::addTimer(Millis due, EventLoop::Closure c)
{
    const std::uint64_t id = FNextTimerId++;
    // Keying by (due, id) orders equal due times by creation, because ids only grow.
    FTimers.emplace(std::make_pair(due, id), std::move(c));
    FTimerDue.emplace(id, due);
    return id;
}

void LoopCore::removeTimer(EventLoop::TimerId id)
{
    auto it = FTimerDue.find(id);
    // Unknown ids are ignored, including ids of timers that already fired through popDue.
    if (it == FTimerDue.end())
        return;
    FTimers.erase(std::make_pair(it->second, id));
    FTimerDue.erase(it);
}

Millis LoopCore::nextDue() const
{
    return FTimers.empty() ? -1 : FTimers.begin()->first.first;
}

bool LoopCore::popDue(Millis t, EventLoop::Closure& out)
{
    if (FTimers.empty() || FTimers.begin()->first.first > t)
        return false;
    auto it = FTimers.begin();
    // The closure is moved out before both entries are erased; removeTimer with this id then does
    // nothing.
    out = std::move(it->second);
    FTimerDue.erase(it->first.second);
    FTimers.erase(it);
    return true;
}

EventLoop::WatchId LoopCore::addWatch(int fd, unsigned events, std::function<void(unsigned)> cb)
{
    // Ids start at 1, so 0 never names a watch; pollFds uses 0 to mark the wake fd.
    const auto id = FNextWatchId++;
    FWatches.emplace(id, Watch{fd, events, std::move(cb)});
    return id;
}

void LoopCore::updateWatch(EventLoop::WatchId id, unsigned events)
{
    auto it = FWatches.find(id);
    if (it != FWatches.end())
        it->second.events = events;
}

void LoopCore::removeWatch(EventLoop::WatchId id)
{
    FWatches.erase(id);
}

bool LoopCore::pollFds(int timeoutMs, int wakeFd, bool* woken)
{
    // The member vectors keep their storage from call to call; a callback that runs the
    // loop again finds them taken and uses fresh ones.
    std::vector<pollfd> fds = std::move(FPollFds);
    std::vector<EventLoop::WatchId> ids = std::move(FPollIds);
    fds.clear();
    ids.clear();
    if (wakeFd >= 0) {
        fds.push_back(pollfd{wakeFd, POLLIN, 0});
        ids.push_back(0);
    }
    for (const auto& [id, w] : FWatches) {
        short ev = 0;
        if (w.events & EventLoop::Readable)
            ev |= POLLIN;
        if (w.events & EventLoop::Writable)
            ev |= POLLOUT;
        fds.push_back(pollfd{w.fd, ev, 0});
        ids.push_back(id);
    }
    bool ran = false;
    // With nothing to poll, poll(nullptr, 0, t) only sleeps t ms. A timeout of 0 or -1 returns at
    // once instead of blocking forever.
    if (fds.empty()) {
        if (timeoutMs > 0)
            ::poll(nullptr, 0, timeoutMs);
    } else if (::poll(fds.data(), fds.size(), timeoutMs) > 0) {
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            if (ids[i] == 0) {
                // One read takes an eventfd's whole count and resets it.
                std::uint64_t count;
                [[maybe_unused]] const auto r = ::read(wakeFd, &count, sizeof count);
                if (woken)
                    *woken = true;
                continue;
            }
            // A callback may have removed this or any other watch meanwhile.
            auto it = FWatches.find(ids[i]);
            if (it == FWatches.end())
                continue;
            unsigned ready = 0;
            if (fds[i].revents & POLLIN)
                ready |= EventLoop::Readable;
            if (fds[i].revents & POLLOUT)
                ready |= EventLoop::Writable;
            if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL))
                ready |= EventLoop::Error;
            // The entry's current events are used, so a watch that an earlier callback in this
            // round narrowed no longer receives the dropped kinds. Errors are always passed on.
            ready &= (it->second.events | EventLoop::Error);
            if (ready == 0)
                continue;
            auto cb = it->second.callback;  // the callback may unwatch itself
            cb(ready);
            ran = true;
        }
    }
    FPollFds = std::move(fds);
    FPollIds = std::move(ids);
    return ran;
}

} // namespace platform
