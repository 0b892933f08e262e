/*
 * Runs callbacks against a simulated time in milliseconds. Pending callbacks sit in one map keyed
 * by due time and then by id. Time moves only in waitForEvent and advance, which step it to each
 * next due time and run what is due through runDue, the only place callbacks are called.
 */
#include "platform/fakes/fake_clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>

namespace tessaro::platform::fakes {

FakeClock::FakeClock(std::int64_t startMs) : now_(startMs) {}

std::int64_t FakeClock::nowMs() const { return now_; }

bool FakeClock::runDue() {
    bool ran = false;
    // An alarm may add or cancel alarms, so take them one at a time.
    while (!alarms_.empty() && alarms_.begin()->first.first <= now_) {
        auto fn = std::move(alarms_.begin()->second);
        alarms_.erase(alarms_.begin());
        fn();
        ran = true;
    }
    return ran;
}

bool FakeClock::waitForEvent(std::int64_t deadlineMs) {
    // The answer is whether time is still left before the deadline, so with now 100 and deadline
    // 100 it is false even though an alarm ran.
    if (runDue()) return now_ < deadlineMs;
    auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    // Qt events are tried only when both a dispatcher and an application object exist;
    // processEvents reports whether anything was handled.
    if (dispatcher != nullptr && QCoreApplication::instance() != nullptr &&
        dispatcher->processEvents(QEventLoop::AllEvents))
        return now_ < deadlineMs;
    auto next = nextAlarm();
    if (next && *next < deadlineMs) {
        now_ = std::max(now_, *next);
        runDue();
        return true;
    }
    // Example: now 10, next alarm at 150, deadline 100: time jumps to 100, false is returned and
    // the alarm stays pending.
    now_ = std::max(now_, deadlineMs);
    return false;
}

void FakeClock::post(std::int64_t delayMs, std::function<void()> fn) {
    // A negative delay counts as 0, so fn runs at the next wait and never before the current time.
    callAt(now_ + std::max<std::int64_t>(delayMs, 0), std::move(fn));
}

void FakeClock::advance(std::int64_t ms) {
    const auto target = now_ + std::max<std::int64_t>(ms, 0);
    // The next alarm is looked up again after each round, so alarms added by callbacks also run if
    // due by the target. Example: now 0, advance(100) with alarms at 30, 100 and 101 runs the
    // first two, at times 30 and 100.
    for (auto next = nextAlarm(); next && *next <= target; next = nextAlarm()) {
        now_ = std::max(now_, *next);
        runDue();
    }
    now_ = target;
}

FakeClock::AlarmId FakeClock::callAt(std::int64_t dueMs, std::function<void()> fn) {
    // Ids start at 1, so 0 is never an alarm id.
    const AlarmId id = nextId_++;
    alarms_.emplace(std::make_pair(dueMs, id), std::move(fn));
    return id;
}

void FakeClock::cancel(AlarmId id) {
    // The map is keyed by time, so finding an id scans every entry; an unknown id erases nothing.
    std::erase_if(alarms_, [id](const auto& alarm) { return alarm.first.second == id; });
}

std::optional<std::int64_t> FakeClock::nextAlarm() const {
    if (alarms_.empty()) return std::nullopt;
    return alarms_.begin()->first.first;
}

} // namespace tessaro::platform::fakes
