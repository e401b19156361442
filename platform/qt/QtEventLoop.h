#pragma once
// platform::EventLoop hosted on Qt's event loop: posts, timers and fd watches become
// queued calls, QTimers and QSocketNotifiers, so handlers run on the GUI thread
// between Qt's own events. runUntil() nests a QEventLoop (modal windows). An
// exception escaping one of those handlers is shown in the application's exception box.

#include "platform/core/EventLoop.h"

#include <memory>

namespace platform::qt {

class QtEventLoopImpl;

class QtEventLoop : public EventLoop {
public:
    // Needs a QCoreApplication (or QApplication) to exist.
    QtEventLoop();
    ~QtEventLoop() override;
    QtEventLoop(const QtEventLoop&) = delete;
    QtEventLoop& operator=(const QtEventLoop&) = delete;

    void post(Closure closure) override;
    TimerId startTimer(Millis delay, Closure closure) override;
    void stopTimer(TimerId id) override;
    WatchId watchFd(int fd, unsigned events, std::function<void(unsigned)> callback) override;
    void updateFd(WatchId id, unsigned events) override;
    void unwatchFd(WatchId id) override;
    Millis now() const override;
    bool runUntil(const std::function<bool()>& done, Millis maxWait = -1) override;

private:
    std::unique_ptr<QtEventLoopImpl> FImpl;
};

} // namespace platform::qt
