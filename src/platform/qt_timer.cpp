/*
 * Implements the timer control on one QTimer. The setters store the interval and the enabled flag,
 * and apply starts the Qt timer only when both allow a tick. Because of that, each call to
 * setInterval or setEnabled made while the timer is enabled restarts the period.
 */
#include "platform/qt_timer.h"

#include <QTimer>

namespace tessaro::platform {

struct QtTimer::Impl {
    QTimer timer;
    std::int32_t interval = 0;
    bool enabled = false;
    std::function<void()> onTimer;

    void apply() {
        if (enabled && interval > 0) timer.start(interval);
        else timer.stop();
    }
};

QtTimer::QtTimer() : impl_(std::make_unique<Impl>()) {
    // The 10 ms reply timer counts time-outs in ticks: a coarse timer would
    // stretch them by up to 5%.
    impl_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] {
        if (impl_->onTimer) impl_->onTimer();
    });
}

QtTimer::~QtTimer() = default;

void QtTimer::setInterval(std::int32_t ms) {
    // A negative interval is stored as 0, which stops the timer.
    impl_->interval = ms < 0 ? 0 : ms;
    impl_->apply();
}

std::int32_t QtTimer::Interval() const { return impl_->interval; }

void QtTimer::setEnabled(bool enabled) {
    impl_->enabled = enabled;
    impl_->apply();
}

bool QtTimer::Enabled() const { return impl_->enabled; }

void QtTimer::setOnTimer(std::function<void()> handler) { impl_->onTimer = std::move(handler); }

} // namespace tessaro::platform
