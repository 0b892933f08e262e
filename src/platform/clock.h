#pragma once
// The time source and event loop every wait of the system goes through.
// Production code uses the system clock (Qt's event loop and a monotonic
// millisecond counter); unit tests install a FakeClock so that a 2-second
// time-out runs instantly and deterministically.

#include <cstdint>
#include <functional>

namespace tessaro::platform {

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start, monotonic.
    virtual std::int64_t nowMs() const = 0;

    // Handles pending events; when there are none, blocks in the event loop
    // until one arrives or nowMs() reaches deadlineMs (never spins).
    // Returns false once the deadline has passed, true otherwise.
    virtual bool waitForEvent(std::int64_t deadlineMs) = 0;

    // Runs fn from the event loop after at least delayMs (0 = at the next
    // pump). fn never runs inside the caller's code. On the system clock
    // this needs a QCoreApplication.
    virtual void post(std::int64_t delayMs, std::function<void()> fn) = 0;
};

// The clock in use: the system clock unless a test installed another one.
Clock& clock();

// The system clock (QElapsedTimer + the thread's Qt event dispatcher; without
// a QCoreApplication, waits simply sleep until their deadline).
Clock& systemClock();

// Installs a clock for the lifetime of the scope, then restores the previous one.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

} // namespace tessaro::platform
