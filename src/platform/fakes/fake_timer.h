/*
 * Each arming places a single alarm on the clock at now plus interval. The alarm re-arms before
 * calling the handler, so ticks repeat until disabled. An interval of 0 or less leaves the timer
 * unarmed.
 */
#pragma once
// A timer control that ticks on a FakeClock's time.

#include "platform/fakes/fake_clock.h"
#include "platform/timer_control.h"

namespace tessaro::platform::fakes {

class FakeTimer final : public TimerControl {
public:
    explicit FakeTimer(FakeClock& clock);
    ~FakeTimer() override;
    // Not copyable, since the pending alarm's callback captures this object.
    FakeTimer(const FakeTimer&) = delete;
    FakeTimer& operator=(const FakeTimer&) = delete;

    void setInterval(std::int32_t ms) override;
    std::int32_t Interval() const override;
    void setEnabled(bool enabled) override;
    bool Enabled() const override;
    void setOnTimer(std::function<void()> handler) override;

    // Ticks delivered so far.
    int ticks() const { return ticks_; }

private:
    void rearm();
    void disarm();

    FakeClock& clock_;
    std::int32_t interval_ = 0;
    bool enabled_ = false;
    // 0 means no alarm is pending.
    FakeClock::AlarmId alarm_ = 0;
    int ticks_ = 0;
    bool inTick_ = false;
    std::function<void()> onTimer_;
};

} // namespace tessaro::platform::fakes
