/*
 * Keeps the sink in one file-level pointer; ScopedTraceSink saves the previous pointer, installs
 * its own and restores the saved one on destruction, so scopes nest.
 */
#include "devlink/frame_trace.h"

namespace tessaro::devlink {

namespace {
TraceSink* current = nullptr;
} // namespace

TraceSink* traceSink() { return current; }

void setTraceSink(TraceSink* sink) { current = sink; }

void trace(std::string_view line) {
    if (current != nullptr) current->traceLine(line);
}

ScopedTraceSink::ScopedTraceSink(TraceSink& sink) : previous_(current) { current = &sink; }

ScopedTraceSink::~ScopedTraceSink() { current = previous_; }

} // namespace tessaro::devlink
