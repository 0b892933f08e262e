/*
 * Implements the system clock over Qt. A QElapsedTimer started at construction gives the monotonic
 * milliseconds, and waits go through the current thread's event dispatcher. One namespace-level
 * pointer selects the clock in use, and clock() falls back to the lazily built system clock while
 * that pointer is null. ScopedClock swaps the pointer in and puts back the one it replaced on
 * destruction, so nested scopes must end in reverse order.
 */
#include "platform/clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace tessaro::platform {

namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { elapsed_.start(); }

    std::int64_t nowMs() const override { return elapsed_.elapsed(); }

    bool waitForEvent(std::int64_t deadlineMs) override {
        auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
        if (dispatcher == nullptr || QCoreApplication::instance() == nullptr) {
            // No event loop: nothing can arrive, so sleeping is the wait.
            const auto remaining = deadlineMs - nowMs();
            if (remaining > 0) std::this_thread::sleep_for(std::chrono::milliseconds(remaining));
            return false;
        }
        // When pending events were handled, the call returns at once without blocking, and the
        // caller loops again until the deadline.
        if (dispatcher->processEvents(QEventLoop::AllEvents)) return nowMs() < deadlineMs;
        const auto remaining = deadlineMs - nowMs();
        if (remaining <= 0) return false;
        // A guard timer bounds the blocking wait: it is itself the event that
        // wakes the loop when nothing else arrives before the deadline.
        QTimer guard;
        guard.setSingleShot(true);
        guard.setTimerType(Qt::PreciseTimer);
        // QTimer takes an int interval, so a longer remaining wait is capped and the caller's loop
        // finishes the rest.
        guard.start(static_cast<int>(std::min<std::int64_t>(remaining, std::numeric_limits<int>::max())));
        dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
        return nowMs() < deadlineMs;
    }

    void post(std::int64_t delayMs, std::function<void()> fn) override {
        // A negative delay becomes 0, which means the next pump. The callback is tied to the
        // application object as its Qt context.
        QTimer::singleShot(static_cast<int>(std::clamp<std::int64_t>(delayMs, 0, std::numeric_limits<int>::max())),
                           Qt::PreciseTimer, QCoreApplication::instance(), std::move(fn));
    }

private:
    QElapsedTimer elapsed_;
};

// This is a plain global, not thread-local, so an installed clock serves every thread.
Clock* current = nullptr;

} // namespace

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

Clock& clock() { return current != nullptr ? *current : systemClock(); }

ScopedClock::ScopedClock(Clock& c) : previous_(current) { current = &c; }

ScopedClock::~ScopedClock() { current = previous_; }

} // namespace tessaro::platform
