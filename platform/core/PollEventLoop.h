#pragma once
// Event loop in real time on poll(): simulators, command-line tools and tests
// against real sockets and pseudo-terminals.

#include "EventLoop.h"
#include "LoopCore.h"

#include <atomic>

namespace platform {

class PollEventLoop : public EventLoop {
public:
    PollEventLoop();
    ~PollEventLoop() override;
    PollEventLoop(const PollEventLoop&) = delete;
    PollEventLoop& operator=(const PollEventLoop&) = delete;

    void post(Closure closure) override;
    TimerId startTimer(Millis delay, Closure closure) override;
    void stopTimer(TimerId id) override;
    WatchId watchFd(int fd, unsigned events, std::function<void(unsigned)> callback) override;
    void updateFd(WatchId id, unsigned events) override;
    void unwatchFd(WatchId id) override;
    Millis now() const override;
    bool runUntil(const std::function<bool()>& done, Millis maxWait = -1) override;

    // One round: posted closures, due timers, then waits up to maxWaitMs
    // (or until the next timer) for fds or posts.
    void runOnce(int maxWaitMs);
    // Runs until quit() (any thread).
    void run();
    void quit();

private:
    LoopCore FCore;
    int FWakeFd = -1;
    std::atomic<bool> FQuit{false};
};

} // namespace platform
