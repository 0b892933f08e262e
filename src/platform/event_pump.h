#pragma once
// The user-interface event pump and the millisecond tick counter.

#include <cstdint>

namespace tessaro::platform {

// Milliseconds since an arbitrary start, monotonic.
std::int64_t tickMs();

// Runs pending events of the current thread's event loop, then returns.
void doEvents();

} // namespace tessaro::platform
