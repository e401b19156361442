#include "PollEventLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace platform {

PollEventLoop::PollEventLoop()
{
    FWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

PollEventLoop::~PollEventLoop()
{
    if (FWakeFd >= 0)
        ::close(FWakeFd);
}

void PollEventLoop::post(Closure closure)
{
    if (!FCore.post(std::move(closure)))
        return;   // the loop has been woken for the closures before this one
    std::uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(FWakeFd, &one, sizeof one);
}

EventLoop::TimerId PollEventLoop::startTimer(Millis delay, Closure closure)
{
    return FCore.addTimer(now() + (delay < 0 ? 0 : delay), std::move(closure));
}

void PollEventLoop::stopTimer(TimerId id) { FCore.removeTimer(id); }

EventLoop::WatchId PollEventLoop::watchFd(int fd, unsigned events, std::function<void(unsigned)> callback)
{
    return FCore.addWatch(fd, events, std::move(callback));
}

void PollEventLoop::updateFd(WatchId id, unsigned events) { FCore.updateWatch(id, events); }
void PollEventLoop::unwatchFd(WatchId id) { FCore.removeWatch(id); }

Millis PollEventLoop::now() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void PollEventLoop::runOnce(int maxWaitMs)
{
    bool ran = FCore.runPosted() > 0;
    Closure t;
    const Millis start = now();
    while (FCore.popDue(start, t)) {
        t();
        ran = true;
    }
    // After running anything, only look at the fds: the caller re-checks its condition.
    // With no fd watched there is nothing to look at but the wake-up, which the next wait
    // drains: the caller (a reply's hand-off just ran) goes on without a system call.
    if (ran && FCore.watches().empty())
        return;
    int wait = maxWaitMs;
    if (ran || FCore.hasPosted())
        wait = 0;
    const Millis due = FCore.nextDue();
    if (due >= 0) {
        const Millis until = std::max<Millis>(0, due - now());
        wait = wait < 0 ? static_cast<int>(until) : std::min<int>(wait, static_cast<int>(until));
    }
    FCore.pollFds(wait, FWakeFd);
}

void PollEventLoop::run()
{
    FQuit = false;
    while (!FQuit)
        runOnce(-1);
}

void PollEventLoop::quit()
{
    FQuit = true;
    post([] {});
}

bool PollEventLoop::runUntil(const std::function<bool()>& done, Millis maxWait)
{
    const Millis deadline = maxWait >= 0 ? now() + maxWait : -1;
    while (!done()) {
        int wait = -1;
        if (deadline >= 0) {
            const Millis left = deadline - now();
            if (left <= 0)
                return done();
            wait = static_cast<int>(left);
        }
        runOnce(wait);
    }
    return true;
}

} // namespace platform
