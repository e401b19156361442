#pragma once
// The window timer component: fires OnTimer every Interval ms while Enabled.
// Interval 0 never fires. Changing Interval, Enabled or OnTimer restarts the count.
// A tick that falls due while the handler still runs (a modal window inside it)
// is skipped, so the handler never runs re-entrantly.

#include "EventLoop.h"

#include <functional>
#include <memory>

namespace platform {

class Timer {
public:
    explicit Timer(EventLoop& loop);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    unsigned Interval() const { return FInterval; }
    void setInterval(unsigned ms);
    bool Enabled() const { return FEnabled; }
    void setEnabled(bool enabled);
    const std::function<void()>& OnTimer() const { return FOnTimer; }
    void setOnTimer(std::function<void()> handler);
    // True while a tick is scheduled.
    bool running() const { return FTimerId != 0; }

private:
    void restart();
    void arm();
    void tick();

    EventLoop& FLoop;
    unsigned FInterval = 1000;
    bool FEnabled = true;
    std::function<void()> FOnTimer;
    EventLoop::TimerId FTimerId = 0;
    bool FInHandler = false;
    // Lets a tick find out that the timer was destroyed by its own handler.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace platform
