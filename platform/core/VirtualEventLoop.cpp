/*
 * Runs an event loop whose clock is a counter that only the constructor, advance() and runUntil()
 * move, over the posts, timers and fd watches kept in LoopCore. runPending drains posts, fd events
 * and timers due at the current virtual time until a whole turn runs nothing. advance steps the
 * clock to each due timer up to a target, so timers fire in due order with now() equal to their
 * due time. runUntil alternates draining, a 1 ms real wait for other threads, and jumping to the
 * next timer.
 */
#include "VirtualEventLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

namespace platform {

VirtualEventLoop::VirtualEventLoop(Millis start) : FNow(start)
{
    // The eventfd lets a post() from another thread end a real wait in pollFds; it stays -1 if
    // creation fails, which the destructor checks.
    FWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

VirtualEventLoop::~VirtualEventLoop()
{
    if (FWakeFd >= 0)
        ::close(FWakeFd);
}

void VirtualEventLoop::post(Closure closure)
{
    if (!FCore.post(std::move(closure)))
        return;   // the loop has been woken for the closures before this one
    std::uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(FWakeFd, &one, sizeof one);
}

EventLoop::TimerId VirtualEventLoop::startTimer(Millis delay, Closure closure)
{
    // Due times are absolute virtual times; a negative delay counts as 0, so such a timer is due
    // at the current FNow.
    return FCore.addTimer(FNow + (delay < 0 ? 0 : delay), std::move(closure));
}

void VirtualEventLoop::stopTimer(TimerId id) { FCore.removeTimer(id); }

EventLoop::WatchId VirtualEventLoop::watchFd(int fd, unsigned events, std::function<void(unsigned)> callback)
{
    return FCore.addWatch(fd, events, std::move(callback));
}

void VirtualEventLoop::updateFd(WatchId id, unsigned events) { FCore.updateWatch(id, events); }
void VirtualEventLoop::unwatchFd(WatchId id) { FCore.removeWatch(id); }

std::size_t VirtualEventLoop::timerCount() const
{
    return FCore.nextDue() < 0 ? 0 : 1;
}

bool VirtualEventLoop::fireDue()
{
    Closure c;
    // Fires at most one timer due by FNow; callers loop, so closures a timer posts run before the
    // next timer.
    if (!FCore.popDue(FNow, c))
        return false;
    c();
    return true;
}

int VirtualEventLoop::runPending()
{
    int count = 0;
    for (;;) {
        const int posted = FCore.runPosted();
        count += posted;
        bool ran = posted > 0;
        // A post that woke the loop after the queue was looked at is run in the next turn,
        // not left for a wait.
        bool woken = false;
        if (FCore.pollFds(0, FWakeFd, &woken)) {
            ++count;
            ran = true;
        }
        ran = ran || woken;
        if (fireDue()) {
            ++count;
            ran = true;
        }
        // Returns only after a turn found no post, no wake-up, no fd event and no due timer.
        if (!ran)
            return count;
    }
}

void VirtualEventLoop::advance(Millis ms)
{
    // E.g. FNow 1000, ms 3000: timers due at 2500 and 4000 fire with now() at 2500 and 4000, one
    // due at 4500 stays pending, and FNow ends at 4000.
    const Millis target = FNow + (ms < 0 ? 0 : ms);
    runPending();
    for (;;) {
        const Millis due = FCore.nextDue();
        if (due < 0 || due > target)
            break;
        // An overdue timer fires without the clock moving backwards.
        if (due > FNow)
            FNow = due;
        fireDue();
        runPending();
    }
    FNow = target;
    runPending();
}

bool VirtualEventLoop::waitForWork(int realMs)
{
    if (runPending() > 0)
        return true;
    FCore.pollFds(realMs, FWakeFd);
    return runPending() > 0;
}

bool VirtualEventLoop::runUntil(const std::function<bool()>& done, Millis maxWait)
{
    const Millis deadline = maxWait >= 0 ? FNow + maxWait : -1;
    const auto realStart = std::chrono::steady_clock::now();
    while (!done()) {
        if (runPending() > 0)
            continue;
        if (waitForWork(1))
            continue;
        const Millis due = FCore.nextDue();
        // With no timer left, or the next beyond the deadline: a deadline moves time to it and
        // done() decides; without one, real polling goes on for up to 5 s in all.
        if (due < 0 || (deadline >= 0 && due > deadline)) {
            if (deadline >= 0) {
                if (FNow < deadline)
                    FNow = deadline;
                return done();
            }
            if (std::chrono::steady_clock::now() - realStart > std::chrono::seconds(5))
                return done();
            continue;
        }
        if (due > FNow)
            FNow = due;
        fireDue();
    }
    return true;
}

} // namespace platform
