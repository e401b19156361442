#include "platform/core/PollEventLoop.h"
#include "platform/core/Timer.h"
#include "platform/core/VirtualEventLoop.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

TEST(VirtualEventLoop, TimersFireInDueOrderAndOnlyWhenTimeReachesThem)
{
    VirtualEventLoop loop;
    std::vector<int> fired;
    loop.startTimer(30, [&] { fired.push_back(30); });
    loop.startTimer(10, [&] { fired.push_back(10); });
    auto stopped = loop.startTimer(20, [&] { fired.push_back(20); });
    loop.startTimer(10, [&] { fired.push_back(11); });  // same due time: start order
    loop.stopTimer(stopped);
    loop.advance(9);
    EXPECT_TRUE(fired.empty());
    loop.advance(1);
    EXPECT_EQ(fired, (std::vector<int>{10, 11}));
    loop.advance(100);
    EXPECT_EQ(fired, (std::vector<int>{10, 11, 30}));
    EXPECT_EQ(loop.now(), 110);
}

TEST(VirtualEventLoop, TimerStartedByATimerWithinTheAdvanceFiresAtItsOwnTime)
{
    VirtualEventLoop loop;
    std::vector<Millis> at;
    loop.startTimer(10, [&] {
        at.push_back(loop.now());
        loop.startTimer(15, [&] { at.push_back(loop.now()); });
    });
    loop.advance(100);
    EXPECT_EQ(at, (std::vector<Millis>{10, 25}));
}

TEST(VirtualEventLoop, PostsFromOtherThreadsRunOnTheLoopInOrder)
{
    VirtualEventLoop loop;
    std::vector<int> seen;
    std::thread t([&] {
        for (int i = 0; i < 100; ++i)
            loop.post([&seen, i] { seen.push_back(i); });
    });
    t.join();
    loop.runPending();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST(VirtualEventLoop, RunUntilMovesTimeToTheNextTimerAndStopsAtTheLimit)
{
    VirtualEventLoop loop;
    bool fired = false;
    loop.startTimer(3000, [&] { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }));
    EXPECT_EQ(loop.now(), 3000);
    bool never = false;
    loop.startTimer(10000, [&] { never = true; });
    EXPECT_FALSE(loop.runUntil([&] { return never; }, 500));
    EXPECT_EQ(loop.now(), 3500);
}

TEST(Timer, PeriodicTicksIntervalZeroAndDisabledNeverFire)
{
    VirtualEventLoop loop;
    Timer t(loop);
    int ticks = 0;
    t.setInterval(100);
    t.setOnTimer([&] { ++ticks; });
    loop.advance(350);
    EXPECT_EQ(ticks, 3);
    t.setInterval(0);
    loop.advance(1000);
    EXPECT_EQ(ticks, 3);
    t.setInterval(100);
    t.setEnabled(false);
    loop.advance(1000);
    EXPECT_EQ(ticks, 3);
}

TEST(Timer, ChangingIntervalOrHandlerRestartsTheCount)
{
    VirtualEventLoop loop;
    Timer t(loop);
    std::vector<Millis> at;
    t.setInterval(100);
    t.setOnTimer([&] { at.push_back(loop.now()); });
    loop.advance(80);
    t.setInterval(100);  // restart at 80
    loop.advance(80);
    EXPECT_TRUE(at.empty());
    loop.advance(20);
    EXPECT_EQ(at, (std::vector<Millis>{180}));
    t.setOnTimer([&] { at.push_back(-loop.now()); });  // restart at 180
    loop.advance(100);
    EXPECT_EQ(at.back(), -280);
}

TEST(Timer, NeverFiresReentrantlyAndMayBeDestroyedByItsHandler)
{
    VirtualEventLoop loop;
    auto t = std::make_unique<Timer>(loop);
    int depth = 0, maxDepth = 0, ticks = 0;
    t->setInterval(100);
    t->setOnTimer([&] {
        ++ticks;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (ticks == 1)
            loop.runUntil([] { return false; }, 450);  // a modal loop inside the handler
        --depth;
        if (ticks == 3)
            t.reset();
    });
    loop.advance(1000);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(ticks, 3);
}

TEST(PollEventLoop, FdWatchPostAndTimerInRealTime)
{
    PollEventLoop loop;
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    std::string got;
    auto id = loop.watchFd(sv[0], EventLoop::Readable, [&](unsigned ev) {
        ASSERT_TRUE(ev & EventLoop::Readable);
        char buf[16];
        auto n = ::read(sv[0], buf, sizeof buf);
        if (n > 0)
            got.append(buf, n);
    });
    std::thread writer([&] {
        ASSERT_EQ(::write(sv[1], "abc", 3), 3);
    });
    bool timerFired = false, posted = false;
    loop.startTimer(20, [&] { timerFired = true; });
    std::thread poster([&] { loop.post([&] { posted = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return got == "abc" && timerFired && posted; }, 2000));
    writer.join();
    poster.join();
    loop.unwatchFd(id);
    ::close(sv[0]);
    ::close(sv[1]);
}

// A post onto a queue that already holds work does not wake the loop again: whatever the
// interleaving of posting threads, draining and sleeping, no post may be left waiting
// while the loop sleeps (which would stall here until the limit). Flooding threads post
// onto a full queue; then a ping-pong thread posts onto an empty one and waits for each
// post to run before the next.
TEST(PollEventLoop, PostsFromManyThreadsAllRunOnceInEachThreadsOrderWithoutAStall)
{
    PollEventLoop loop;
    constexpr int Flooders = 3, Posts = 50000, Pings = 2000;
    std::vector<int> next(Flooders, 0);
    int outOfOrder = 0;
    std::atomic<int> ran{0}, pongs{0};
    std::atomic<bool> stop{false};   // a failed run lets the ping-pong thread go
    std::vector<std::thread> posters;
    for (int t = 0; t < Flooders; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < Posts; ++i) {
                loop.post([&, t, i] {
                    outOfOrder += next[t] != i;
                    next[t] = i + 1;
                    ran.fetch_add(1);
                });
                if (i % 1000 == 0)
                    std::this_thread::yield();   // let the loop drain and sleep now and then
            }
        });
    posters.emplace_back([&] {
        while (ran.load() < Flooders * Posts && !stop)
            std::this_thread::yield();
        for (int i = 0; i < Pings && !stop; ++i) {
            loop.post([&] { pongs.fetch_add(1); });
            while (pongs.load() == i && !stop)
                std::this_thread::yield();
        }
    });
    const bool done = loop.runUntil([&] { return ran.load() == Flooders * Posts && pongs.load() == Pings; }, 10000);
    stop = true;
    for (auto& p : posters)
        p.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(outOfOrder, 0);
    // Nothing left over, nothing run twice.
    loop.runOnce(0);
    EXPECT_EQ(ran.load(), Flooders * Posts);
    EXPECT_EQ(pongs.load(), Pings);
}

// A watch callback may run the loop again (a modal window): the nested round polls and
// takes posts on its own, and the outer round then goes on with its own ready fds.
TEST(PollEventLoop, WatchCallbackThatRunsTheLoopAgain)
{
    PollEventLoop loop;
    // Non-blocking: the outer round may call b's callback for readiness that the nested
    // round has consumed already.
    int a[2], b[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, a), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, b), 0);
    std::vector<std::string> seen;
    auto drain = [](int fd) {
        char buf[16];
        return ::read(fd, buf, sizeof buf) > 0;
    };
    const auto first = loop.watchFd(a[0], EventLoop::Readable, [&](unsigned) {
        drain(a[0]);
        seen.push_back("a");
        bool posted = false;
        std::thread poster([&] { loop.post([&] { posted = true; }); });
        EXPECT_TRUE(loop.runUntil([&] { return posted; }, 2000));
        poster.join();
        seen.push_back("nested done");
    });
    const auto second = loop.watchFd(b[0], EventLoop::Readable, [&](unsigned) {
        if (drain(b[0]))
            seen.push_back("b");
    });
    ASSERT_EQ(::write(a[1], "x", 1), 1);
    ASSERT_EQ(::write(b[1], "y", 1), 1);
    EXPECT_TRUE(loop.runUntil([&] { return seen.size() >= 3; }, 2000));
    // b may be served inside the nested round or after it, but exactly once.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "b"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "a"), 1);
    loop.unwatchFd(first);
    loop.unwatchFd(second);
    for (int fd : {a[0], a[1], b[0], b[1]})
        ::close(fd);
}
