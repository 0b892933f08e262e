#pragma once
// The timer control: a periodic tick on the event loop (the 10 ms reply timer
// of every link). A tick that falls due while the owner is busy runs at the
// next pump of events; ticks do not pile up.

#include <cstdint>
#include <functional>

namespace tessaro::platform {

class TimerControl {
public:
    virtual ~TimerControl() = default;

    // Interval in milliseconds (initial 0; a timer with interval 0 never
    // ticks). Changing it while enabled restarts the period.
    virtual void setInterval(std::int32_t ms) = 0;
    virtual std::int32_t Interval() const = 0;

    // Enabled: ticks run while true (initial false). Enabling starts a fresh period.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;

    // The tick notification (the Timer event); an empty function removes it.
    virtual void setOnTimer(std::function<void()> handler) = 0;
};

} // namespace tessaro::platform
