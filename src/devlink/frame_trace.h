#pragma once
// The frame trace of the device link ("Tx: ..." and "Rx: ..." lines written
// while DEBUG_SERIALE is set). Library code never prints: the lines go to one
// replaceable sink for the whole process — the debug window in a GUI host,
// standard error on the command line, a recorder in tests. Without a sink
// they are dropped.

#include <string_view>

namespace tessaro::devlink {

class TraceSink {
public:
    virtual ~TraceSink() = default;
    // One trace line, without a line end; bytes as received (one char per byte).
    virtual void traceLine(std::string_view line) = 0;
};

// The sink in use (nullptr: none).
TraceSink* traceSink();
// Installs a sink (not owned; must outlive its use), nullptr removes it.
void setTraceSink(TraceSink* sink);

// Sends a line to the sink in use, if any.
void trace(std::string_view line);

// Installs a sink for the lifetime of the scope, then restores the previous one.
class ScopedTraceSink {
public:
    explicit ScopedTraceSink(TraceSink& sink);
    ~ScopedTraceSink();
    ScopedTraceSink(const ScopedTraceSink&) = delete;
    ScopedTraceSink& operator=(const ScopedTraceSink&) = delete;

private:
    TraceSink* previous_;
};

} // namespace tessaro::devlink
