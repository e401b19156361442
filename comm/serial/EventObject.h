#pragma once
// The wake-ups between the port's threads: a futex word each, so that setting an event
// nobody waits for costs no system call and waking a waiter costs exactly one.
//
// TEventObject: a waitable flag, auto-reset (one wait consumes a Set) or manual-reset
// (stays set until Reset). Waits have no time limit; a thread that must stop is woken
// by a Set.

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>

namespace commsync {

// Blocks while word holds expected (returns at once otherwise, or on a wake).
inline void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected)
{
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

inline void FutexWakeAll(std::atomic<std::uint32_t>& word)
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// A word that threads wait on until it changes, with a count of waiters so that a
// change nobody waits for makes no system call.
class TWaitWord {
public:
    std::uint32_t Load() const { return FWord.load(); }
    // Stores value and wakes whoever waits for a change.
    void Store(std::uint32_t value)
    {
        FWord.store(value);
        WakeWaiters();
    }
    // Replaces the word and wakes nobody: waiters sleep on until a later change that wakes.
    void StoreQuietly(std::uint32_t value) { FWord.store(value); }
    // Atomically replaces the word; wakes waiters when it changed.
    std::uint32_t Exchange(std::uint32_t value)
    {
        const std::uint32_t old = FWord.exchange(value);
        if (old != value)
            WakeWaiters();
        return old;
    }
    // Adds one and wakes waiters.
    void Bump()
    {
        FWord.fetch_add(1);
        WakeWaiters();
    }
    // Blocks while the word still holds seen.
    void WaitWhile(std::uint32_t seen)
    {
        FWaiters.fetch_add(1);
        if (FWord.load() == seen)
            FutexWait(FWord, seen);
        FWaiters.fetch_sub(1);
    }

private:
    void WakeWaiters()
    {
        // Sequentially consistent with the waiter's increment and its re-check: either
        // the waiter sees the new value, or this sees the waiter.
        if (FWaiters.load() != 0)
            FutexWakeAll(FWord);
    }

    std::atomic<std::uint32_t> FWord{0};
    std::atomic<std::uint32_t> FWaiters{0};
};

} // namespace commsync

class TEventObject {
public:
    explicit TEventObject(bool manualReset) : FManualReset(manualReset) {}
    TEventObject(const TEventObject&) = delete;
    TEventObject& operator=(const TEventObject&) = delete;

    void Set() { FState.Exchange(1); }
    void Reset() { FState.Exchange(0); }
    bool IsSet() const { return FState.Load() == 1; }
    void Wait()
    {
        for (;;) {
            if (FManualReset ? FState.Load() == 1 : FState.Exchange(0) == 1)
                return;
            FState.WaitWhile(0);
        }
    }

private:
    const bool FManualReset;
    commsync::TWaitWord FState;
};
