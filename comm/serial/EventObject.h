#pragma once
// A waitable flag shared by the port's threads: auto-reset (one wait consumes a
// Set) or manual-reset (stays set until Reset). Waits have no time limit; a
// thread that must stop is woken by a Set.

#include <condition_variable>
#include <mutex>

class TEventObject {
public:
    explicit TEventObject(bool manualReset) : FManualReset(manualReset) {}
    TEventObject(const TEventObject&) = delete;
    TEventObject& operator=(const TEventObject&) = delete;

    void Set()
    {
        {
            std::lock_guard lock(FMutex);
            FSignalled = true;
        }
        FCond.notify_all();
    }
    void Reset()
    {
        std::lock_guard lock(FMutex);
        FSignalled = false;
    }
    bool IsSet()
    {
        std::lock_guard lock(FMutex);
        return FSignalled;
    }
    void Wait()
    {
        std::unique_lock lock(FMutex);
        FCond.wait(lock, [this] { return FSignalled; });
        if (!FManualReset)
            FSignalled = false;
    }

private:
    const bool FManualReset;
    std::mutex FMutex;
    std::condition_variable FCond;
    bool FSignalled = false;
};
