#include "platform/event_pump.h"

#include "platform/clock.h"

namespace tessaro::platform {

std::int64_t tickMs() { return clock().nowMs(); }

void doEvents() {
    // A deadline already reached makes the wait handle what is pending and
    // return at once.
    clock().waitForEvent(clock().nowMs());
}

bool waitForEvent(std::int64_t deadlineMs) { return clock().waitForEvent(deadlineMs); }

bool waitUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
    const auto deadline = tickMs() + timeoutMs;
    while (!done()) {
        if (!waitForEvent(deadline)) return done();
    }
    return true;
}

void pauseMs(std::int64_t ms) {
    const auto deadline = tickMs() + ms;
    while (waitForEvent(deadline)) {
    }
}

} // namespace tessaro::platform
