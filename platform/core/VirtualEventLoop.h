#pragma once
// Event loop in virtual time for unit tests: time moves only through advance(),
// so a 3 s request time-out or a 10 s reconnect costs no real time.
// Posts from other threads are accepted; fd watches are polled without waiting.

#include "EventLoop.h"
#include "LoopCore.h"

namespace platform {

class VirtualEventLoop : public EventLoop {
public:
    explicit VirtualEventLoop(Millis start = 0);
    ~VirtualEventLoop() override;
    VirtualEventLoop(const VirtualEventLoop&) = delete;
    VirtualEventLoop& operator=(const VirtualEventLoop&) = delete;

    void post(Closure closure) override;
    TimerId startTimer(Millis delay, Closure closure) override;
    void stopTimer(TimerId id) override;
    WatchId watchFd(int fd, unsigned events, std::function<void(unsigned)> callback) override;
    void updateFd(WatchId id, unsigned events) override;
    void unwatchFd(WatchId id) override;
    Millis now() const override { return FNow; }
    // Runs pending work; when idle, moves virtual time to the next timer. Waits
    // real time only briefly for other threads' posts and fd events (at most 5 s
    // in all when nothing else can happen), so a broken test fails instead of hanging.
    bool runUntil(const std::function<bool()>& done, Millis maxWait = -1) override;

    // Runs posted closures, ready fd callbacks and timers due now until none is left.
    // Returns the number of closures and callbacks run.
    int runPending();
    // Moves virtual time forward by ms, firing every timer due on the way in order.
    void advance(Millis ms);
    // Real-time wait (for tests with threads): until something is posted or an fd is
    // ready, or realMs passed. Then runs pending work. Returns true if anything ran.
    bool waitForWork(int realMs);
    std::size_t timerCount() const;

private:
    bool fireDue();
    LoopCore FCore;
    Millis FNow;
    int FWakeFd = -1;
};

} // namespace platform
