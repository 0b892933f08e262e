#include "platform/fakes/fake_timer.h"

namespace tessaro::platform::fakes {

FakeTimer::FakeTimer(FakeClock& clock) : clock_(clock) {}

FakeTimer::~FakeTimer() { disarm(); }

void FakeTimer::setInterval(std::int32_t ms) {
    interval_ = ms < 0 ? 0 : ms;
    rearm();
}

std::int32_t FakeTimer::Interval() const { return interval_; }

void FakeTimer::setEnabled(bool enabled) {
    enabled_ = enabled;
    rearm();
}

bool FakeTimer::Enabled() const { return enabled_; }

void FakeTimer::setOnTimer(std::function<void()> handler) { onTimer_ = std::move(handler); }

void FakeTimer::disarm() {
    if (alarm_ != 0) clock_.cancel(alarm_);
    alarm_ = 0;
}

void FakeTimer::rearm() {
    disarm();
    if (!enabled_ || interval_ <= 0) return;
    alarm_ = clock_.callAt(clock_.nowMs() + interval_, [this] {
        alarm_ = 0;
        rearm(); // before the handler, which may disable or reset the timer
        // Like the real timer, a tick never runs inside the previous one
        // (a handler that pumps events); the missed tick is skipped.
        if (inTick_) return;
        inTick_ = true;
        ++ticks_;
        if (onTimer_) onTimer_();
        inTick_ = false;
    });
}

} // namespace tessaro::platform::fakes
