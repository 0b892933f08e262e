#pragma once
// A clock whose time moves only when the code under test waits: a wait with
// nothing to do jumps straight to the next alarm (a fake timer's tick, a
// delayed delivery) or to its deadline. Install it with ScopedClock.
// Events of a real Qt event loop, when one exists, are still handled first.

#include "platform/clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace tessaro::platform::fakes {

class FakeClock final : public Clock {
public:
    using AlarmId = std::uint64_t;

    explicit FakeClock(std::int64_t startMs = 0);

    std::int64_t nowMs() const override;
    // Runs alarms already due, else pending Qt events, else moves time to the
    // next alarm before deadlineMs and runs it, else to deadlineMs.
    bool waitForEvent(std::int64_t deadlineMs) override;
    void post(std::int64_t delayMs, std::function<void()> fn) override;

    // Moves time forward by ms, running every alarm that falls due on the way,
    // in time order.
    void advance(std::int64_t ms);

    // Runs fn when time reaches dueMs (at the next wait if already due).
    AlarmId callAt(std::int64_t dueMs, std::function<void()> fn);
    // Forgets an alarm that has not run yet; unknown ids are ignored.
    void cancel(AlarmId id);
    // Time of the earliest alarm, if any.
    std::optional<std::int64_t> nextAlarm() const;

private:
    bool runDue();

    std::int64_t now_;
    AlarmId nextId_ = 1;
    // Ordered by due time, then by creation, so equal times keep posting order.
    std::map<std::pair<std::int64_t, AlarmId>, std::function<void()>> alarms_;
};

} // namespace tessaro::platform::fakes
