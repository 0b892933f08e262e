#pragma once
// The user-interface event pump and the millisecond tick counter, over the
// clock in use (see clock.h). Every wait of the system is built from these,
// so handlers (receive notification, timer tick, a host's Cancel button) run
// in the middle of an operation, and no wait spins a core.

#include <cstdint>
#include <functional>

namespace tessaro::platform {

// Milliseconds since an arbitrary start, monotonic (clock().nowMs()).
std::int64_t tickMs();

// DoEvents: runs the events already pending, then returns without blocking.
void doEvents();

// Handles pending events or blocks until one arrives or tickMs() reaches
// deadlineMs. Returns false once the deadline has passed.
bool waitForEvent(std::int64_t deadlineMs);

// Pumps events until done() is true or timeoutMs have passed; done() is
// checked before the first wait and after every event. Returns done().
bool waitUntil(const std::function<bool()>& done, std::int64_t timeoutMs);

// Attesa_ms: pauses ms milliseconds while handling events.
void pauseMs(std::int64_t ms);

} // namespace tessaro::platform
