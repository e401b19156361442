#include "Timer.h"

namespace platform {

Timer::Timer(EventLoop& loop) : FLoop(loop) {}

Timer::~Timer()
{
    *FAlive = false;
    if (FTimerId != 0)
        FLoop.stopTimer(FTimerId);
}

void Timer::setInterval(unsigned ms)
{
    FInterval = ms;
    restart();
}

void Timer::setEnabled(bool enabled)
{
    FEnabled = enabled;
    restart();
}

void Timer::setOnTimer(std::function<void()> handler)
{
    FOnTimer = std::move(handler);
    restart();
}

void Timer::restart()
{
    if (FTimerId != 0) {
        FLoop.stopTimer(FTimerId);
        FTimerId = 0;
    }
    arm();
}

void Timer::arm()
{
    if (FEnabled && FInterval > 0 && FOnTimer)
        FTimerId = FLoop.startTimer(FInterval, [this, alive = FAlive] {
            if (*alive)
                tick();
        });
}

void Timer::tick()
{
    FTimerId = 0;
    arm();  // the next tick counts from this one
    if (FInHandler)
        return;
    FInHandler = true;
    auto alive = FAlive;
    auto handler = FOnTimer;  // the handler may replace itself
    try {
        handler();
    } catch (...) {
        // An exception ends this tick only; the timer keeps ticking.
        if (*alive)
            FInHandler = false;
        throw;
    }
    if (*alive)
        FInHandler = false;
}

} // namespace platform
