#pragma once
// The timer control on QTimer (a QCoreApplication must exist).

#include "platform/timer_control.h"

#include <memory>

namespace tessaro::platform {

class QtTimer final : public TimerControl {
public:
    QtTimer();
    ~QtTimer() override;

    void setInterval(std::int32_t ms) override;
    std::int32_t Interval() const override;
    void setEnabled(bool enabled) override;
    bool Enabled() const override;
    void setOnTimer(std::function<void()> handler) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaro::platform
