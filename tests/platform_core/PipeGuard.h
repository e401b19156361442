#pragma once
// Named pipes (FIFOs) at the paths a program reads and writes, with a time limit of the
// test's own: code that opens a pipe the blocking way waits for a peer that never comes.
// While a PipeGuard lives, a watcher thread waits for it to be dropped; if that takes
// longer than the limit, the watcher fails the test and from then on keeps opening each
// pipe for reading and writing, which lets every waiting open through, so the test ends
// with a failure instead of hanging the run.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace coretest {

// Makes a named pipe at `path`; true on success.
inline bool MakePipe(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0644) == 0;
}

class PipeGuard {
public:
    explicit PipeGuard(std::vector<std::string> pipes, std::chrono::seconds limit = std::chrono::seconds(10))
        : FPipes(std::move(pipes))
    {
        for (const std::string& p : FPipes)
            EXPECT_TRUE(MakePipe(p)) << p;
        FWatcher = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(FMutex);
            if (FCondition.wait_for(lock, limit, [this] { return FDone; }))
                return;
            ADD_FAILURE() << "still waiting on a named pipe after " << limit.count() << " s";
            // Every open that waits from now on is let through too, until the guard goes.
            do {
                for (const std::string& p : FPipes) {
                    const int fd = ::open(p.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                        ::close(fd);
                }
            } while (!FCondition.wait_for(lock, std::chrono::milliseconds(50), [this] { return FDone; }));
        });
    }
    ~PipeGuard()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
        }
        FCondition.notify_all();
        FWatcher.join();
    }
    PipeGuard(const PipeGuard&) = delete;
    PipeGuard& operator=(const PipeGuard&) = delete;

private:
    std::vector<std::string> FPipes;
    std::mutex FMutex;
    std::condition_variable FCondition;
    bool FDone = false;
    std::thread FWatcher;
};

} // namespace coretest
