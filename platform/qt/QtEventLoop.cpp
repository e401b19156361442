/*
 * Hosts the platform event loop on a Qt QObject, so every handler runs inside Qt's event
 * processing. Timers are one-shot Qt timers mapped to closures, and posts are queued invocations.
 * Each fd watch holds a read and a write QSocketNotifier. When either fires, poll() checks again
 * what is ready before the callback runs. Notifiers of removed watches wait in a graveyard until
 * no watch callback is on the stack.
 */
#include "platform/qt/QtEventLoop.h"

#include "platform/controls/Event.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QTimerEvent>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace platform::qt {

namespace {
// Qt cannot carry an exception through its event loop: one that escapes a timer,
// post or fd handler ends that handler and goes to the application's exception box.
template <class F>
void shielded(F&& f) noexcept {
    // Runs f and passes any exception to reportHandlerException, so nothing propagates into Qt.
    try {
        f();
    } catch (...) {
        reportHandlerException(std::current_exception());
    }
}
} // namespace

class QtEventLoopImpl : public QObject {
public:
    struct Watch {
        int fd = -1;
        unsigned events = 0;
        std::function<void(unsigned)> callback;
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    // byQtTimer and qtTimerOf are kept in step. Both entries go together when a timer fires or is
    // stopped.
    std::map<int, std::pair<EventLoop::TimerId, EventLoop::Closure>> byQtTimer;   // Qt timer id -> ours
    std::map<EventLoop::TimerId, int> qtTimerOf;
    std::map<EventLoop::WatchId, std::unique_ptr<Watch>> watches;
    // Notifiers of removed watches: one of them may be emitting right now, so they
    // are deleted only when no watch callback is on the stack.
    std::vector<std::unique_ptr<QSocketNotifier>> graveyard;
    int callbackDepth = 0;
    // Shared by timers and watches, so no two ids are the same. It starts at 1, leaving 0 as
    // startTimer's failure value.
    std::uint64_t nextId = 1;

    // The Qt timer is killed first, making it one-shot. The entries are erased before the closure
    // runs, so the closure may start or stop timers freely.
    void timerEvent(QTimerEvent* event) override {
        const int qtId = event->timerId();
        killTimer(qtId);
        auto it = byQtTimer.find(qtId);
        if (it == byQtTimer.end()) return;
        EventLoop::Closure closure = std::move(it->second.second);
        qtTimerOf.erase(it->second.first);
        byQtTimer.erase(it);
        shielded(closure);
        collect();
    }

    void collect() {
        // Notifiers are freed only when no watch callback is running.
        if (callbackDepth == 0) graveyard.clear();
    }

    void enableFor(Watch& w) {
        w.read->setEnabled((w.events & EventLoop::Readable) != 0);
        w.write->setEnabled((w.events & EventLoop::Writable) != 0);
    }

    void fire(EventLoop::WatchId id) {
        auto it = watches.find(id);
        if (it == watches.end()) return;
        Watch& w = *it->second;
        // A zero-timeout poll confirms readiness. The result is masked to the watched events plus
        // Error: watching Readable with POLLOUT and POLLHUP set gives Error alone.
        pollfd p{};
        p.fd = w.fd;
        p.events = static_cast<short>(((w.events & EventLoop::Readable) ? POLLIN : 0) |
                                      ((w.events & EventLoop::Writable) ? POLLOUT : 0));
        if (::poll(&p, 1, 0) <= 0) return;
        unsigned ready = 0;
        if (p.revents & POLLIN) ready |= EventLoop::Readable;
        if (p.revents & POLLOUT) ready |= EventLoop::Writable;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) ready |= EventLoop::Error;
        ready &= (w.events | EventLoop::Error);
        if (ready == 0) return;
        auto callback = w.callback;   // the callback may unwatch itself
        // Counted so that an unwatchFd inside the callback parks its notifiers rather than
        // deleting one that may be emitting.
        ++callbackDepth;
        shielded([&] { callback(ready); });
        --callbackDepth;
        collect();
    }
};

QtEventLoop::QtEventLoop() : FImpl(std::make_unique<QtEventLoopImpl>()) {}

QtEventLoop::~QtEventLoop() {
    // Kills every Qt timer that has not fired.
    for (auto& [qtId, entry] : FImpl->byQtTimer) FImpl->killTimer(qtId);
}

void QtEventLoop::post(Closure closure) {
    QtEventLoopImpl* impl = FImpl.get();
    QMetaObject::invokeMethod(impl, [impl, closure = std::move(closure)] {
        shielded(closure);
        impl->collect();
    }, Qt::QueuedConnection);
}

EventLoop::TimerId QtEventLoop::startTimer(Millis delay, Closure closure) {
    const TimerId id = FImpl->nextId++;
    // Clamped into int's range, so a negative delay becomes 0.
    const int ms = static_cast<int>(std::clamp<Millis>(delay, 0, 0x7FFFFFFF));
    const int qtId = FImpl->startTimer(ms, Qt::PreciseTimer);
    // Qt returns 0 when it cannot start a timer. Nothing is recorded then, and 0 is returned.
    if (qtId == 0) return 0;
    FImpl->byQtTimer.emplace(qtId, std::make_pair(id, std::move(closure)));
    FImpl->qtTimerOf.emplace(id, qtId);
    return id;
}

void QtEventLoop::stopTimer(TimerId id) {
    auto it = FImpl->qtTimerOf.find(id);
    if (it == FImpl->qtTimerOf.end()) return;
    FImpl->killTimer(it->second);
    FImpl->byQtTimer.erase(it->second);
    FImpl->qtTimerOf.erase(it);
}

EventLoop::WatchId QtEventLoop::watchFd(int fd, unsigned events, std::function<void(unsigned)> callback) {
    const WatchId id = FImpl->nextId++;
    auto w = std::make_unique<QtEventLoopImpl::Watch>();
    w->fd = fd;
    w->events = events;
    w->callback = std::move(callback);
    QtEventLoopImpl* impl = FImpl.get();
    // Both notifiers are always created. enableFor switches each one on or off according to
    // events.
    w->read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(w->read.get(), &QSocketNotifier::activated, impl, [impl, id] { impl->fire(id); });
    w->write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(w->write.get(), &QSocketNotifier::activated, impl, [impl, id] { impl->fire(id); });
    impl->enableFor(*w);
    FImpl->watches.emplace(id, std::move(w));
    return id;
}

void QtEventLoop::updateFd(WatchId id, unsigned events) {
    auto it = FImpl->watches.find(id);
    if (it == FImpl->watches.end()) return;
    it->second->events = events;
    FImpl->enableFor(*it->second);
}

void QtEventLoop::unwatchFd(WatchId id) {
    auto it = FImpl->watches.find(id);
    if (it == FImpl->watches.end()) return;
    it->second->read->setEnabled(false);
    it->second->write->setEnabled(false);
    FImpl->graveyard.push_back(std::move(it->second->read));
    FImpl->graveyard.push_back(std::move(it->second->write));
    FImpl->watches.erase(it);
    // Frees the parked notifiers at once when this was called outside a callback.
    FImpl->collect();
}

Millis QtEventLoop::now() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Processes events in a nested loop until done() is true or maxWait ms have passed, with a
// negative maxWait meaning no limit. The wake timer ensures the blocking wait returns when time
// runs out. It returns done()'s final value.
bool QtEventLoop::runUntil(const std::function<bool()>& done, Millis maxWait) {
    QEventLoop nested;
    QElapsedTimer clock;
    clock.start();
    QTimer wake;   // ends the wait below when the time is up
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        if (maxWait >= 0) {
            const Millis left = maxWait - clock.elapsed();
            if (left <= 0) break;
            // A timer may fire a little early: re-arm it for what is really left.
            if (!wake.isActive() || wake.remainingTime() > left)
                wake.start(static_cast<int>(std::min<Millis>(left, 0x7FFFFFFF)));
        }
        nested.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    return done();
}

} // namespace platform::qt
