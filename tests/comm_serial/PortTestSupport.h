#pragma once
// Small helpers shared by the serial tests: waiting in real time for work that the
// port's threads hand to the event loop, and a measure of the CPU a process burns.

#include "platform/core/EventLoop.h"
#include "platform/core/VirtualEventLoop.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace serialtest {

// A virtual-time loop that counts what other threads post to it: each hand-off of the
// port to the GUI thread is one post.
class CountingLoop : public platform::VirtualEventLoop {
public:
    void post(Closure closure) override
    {
        ++Posts;
        VirtualEventLoop::post(std::move(closure));
    }
    std::atomic<int> Posts{0};
};

// Runs the loop's posted work until done() or the real-time limit.
inline bool Pump(platform::VirtualEventLoop& loop, const std::function<bool()>& done, int limitMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        loop.waitForWork(5);
    }
    return true;
}

// Waits (real time) without running the loop.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline double ProcessCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

inline int CountEntries(const char* dir)
{
    int n = 0;
    if (DIR* d = opendir(dir)) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}
inline int OpenFdCount() { return CountEntries("/proc/self/fd"); }
inline int ThreadCountNow() { return CountEntries("/proc/self/task"); }
// The thread count before a test starts its own threads; a sanitizer runtime starts
// its helper thread with the first thread of the process, so one is started first.
// A joined thread can still be listed for a moment (join returns when the thread has
// released its stack, before the kernel has removed its task), so the count is taken
// only once that thread's task is gone: counted with it, the baseline would be one too
// high and no later count could match it.
inline int BaselineThreadCount()
{
    pid_t helper = 0;
    std::thread([&helper] { helper = static_cast<pid_t>(::syscall(SYS_gettid)); }).join();
    const std::string task = "/proc/self/task/" + std::to_string(helper);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::access(task.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    return ThreadCountNow();
}

} // namespace serialtest
