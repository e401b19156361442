// The event loop interface hosted on Qt's loop, in real time.
#include "platform/qt/QtEventLoop.h"
#include "platform/core/Timer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::qt::QtEventLoop;

// Two posts come from this thread and one from a second thread, which is joined before runUntil
// starts, so all three are queued first; the predicate waits for all three, and the vector shows
// the same-thread posts ran in posting order.
TEST(QtEventLoop, PostsRunInOrderAlsoFromOtherThreads) {
    QtEventLoop loop;
    std::vector<int> order;
    loop.post([&] { order.push_back(1); });
    loop.post([&] { order.push_back(2); });
    std::atomic<bool> fromThread{false};
    std::thread t([&] { loop.post([&] { fromThread = true; }); });
    t.join();
    EXPECT_TRUE(loop.runUntil([&] { return order.size() == 2 && fromThread; }, 5000));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(QtEventLoop, TimersFireInDueOrderAndStoppedOnesNever) {
    QtEventLoop loop;
    std::vector<int> fired;
    const auto start = loop.now();   // before the timers start: the 60 ms count from them
    loop.startTimer(60, [&] { fired.push_back(60); });
    loop.startTimer(10, [&] { fired.push_back(10); });
    // This 20 ms timer is stopped before the loop ever runs, so it must never fire.
    auto cancelled = loop.startTimer(20, [&] { fired.push_back(20); });
    loop.stopTimer(cancelled);
    loop.stopTimer(cancelled);   // twice is harmless
    // The predicate waits for exactly two firings; the stopped timer would have made a third, and
    // the order 10 then 60 shows due time decides, not start order.
    EXPECT_TRUE(loop.runUntil([&] { return fired.size() == 2; }, 5000));
    EXPECT_EQ(fired, (std::vector<int>{10, 60}));
    // The 60 ms timer fired, so about 60 ms passed since start; the bound of 55 leaves 5 ms of
    // slack.
    EXPECT_GE(loop.now() - start, 55);
}

TEST(QtEventLoop, RunUntilGivesUpAfterMaxWait) {
    QtEventLoop loop;
    const auto start = loop.now();
    // The predicate never holds, so runUntil runs for its whole 50 ms and reports false; at least
    // 45 ms must have passed.
    EXPECT_FALSE(loop.runUntil([] { return false; }, 50));
    EXPECT_GE(loop.now() - start, 45);
}

TEST(QtEventLoop, FdWatchReportsReadableAndHangUpAndCanUnwatchItself) {
    QtEventLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::vector<unsigned> seen;
    platform::EventLoop::WatchId id = 0;
    // Each event reads what is there; a read of 0 bytes or an error unwatches the descriptor from
    // inside its own callback.
    id = loop.watchFd(fds[0], platform::EventLoop::Readable, [&](unsigned ev) {
        seen.push_back(ev);
        char buf[16];
        if (::read(fds[0], buf, sizeof buf) <= 0) loop.unwatchFd(id);   // end of file
    });
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_TRUE(loop.runUntil([&] { return seen.size() == 1; }, 5000));
    EXPECT_TRUE(seen[0] & platform::EventLoop::Readable);
    ::close(fds[1]);
    // Closing the write end makes the read end report once more; that read returns 0, so this
    // second event removes the watch.
    EXPECT_TRUE(loop.runUntil([&] { return seen.size() == 2; }, 5000));
    loop.runUntil([] { return false; }, 30);   // no more callbacks after unwatching
    EXPECT_EQ(seen.size(), 2u);
    ::close(fds[0]);
}

// No enable call is made: the interval and handler alone are enough for ticks to arrive, and three
// of them show the timer repeats.
TEST(QtEventLoop, WindowTimerTicksOnQtLoop) {
    QtEventLoop loop;
    platform::Timer timer(loop);
    int ticks = 0;
    timer.setInterval(10);
    timer.setOnTimer([&] { ++ticks; });
    EXPECT_TRUE(loop.runUntil([&] { return ticks >= 3; }, 5000));
}

#include "platform/controls/Form.h"

// With an Application built on the scripted dialogs, an exception escaping a timer handler or a
// posted task becomes an exception box instead of ending the loop.
TEST(QtEventLoop, ExceptionFromATimerGoesToTheExceptionBox) {
    QtEventLoop loop;
    platform::ScriptedDialogs dialogs;
    platform::Application app(loop, dialogs);
    platform::Timer timer(loop);
    int ticks = 0;
    timer.setInterval(5);
    timer.setOnTimer([&] {
        // Only the first tick throws, so reaching three ticks proves the timer kept running after
        // it.
        if (++ticks == 1) throw std::runtime_error("Min < 0 or Min > 59");
    });
    loop.post([] { throw std::runtime_error("posted"); });
    EXPECT_TRUE(loop.runUntil([&] { return ticks >= 3; }, 5000));   // the loop keeps running
    ASSERT_EQ(dialogs.count(platform::ScriptedDialogs::Kind::Exception), 2u);
    EXPECT_TRUE(dialogs.shown("posted"));
    EXPECT_TRUE(dialogs.shown("Min < 0 or Min > 59"));
}
