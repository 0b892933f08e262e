/*
 * Installs the trace sink on first need, so later calls find it through devlink::traceSink. The
 * order is the host's sink, then the sink from the registered window opener, then a stderr sink.
 */
#include "devtest/debug_trace.h"

#include <cstdio>

namespace tessaro::devtest {

namespace {
DebugWindowOpener windowOpener = nullptr;
} // namespace

void setDebugWindowOpener(DebugWindowOpener opener) { windowOpener = opener; }

devlink::TraceSink& ensureDebugTraceSink() {
    // A function-local static lives to the end of the process, so its address can stay installed
    // as the global sink.
    static StderrTraceSink standardError;
    if (devlink::TraceSink* sink = devlink::traceSink()) return *sink;
    if (windowOpener != nullptr) {
        if (devlink::TraceSink* window = windowOpener()) {
            devlink::setTraceSink(window);
            return *window;
        }
    }
    devlink::setTraceSink(&standardError);
    return standardError;
}

void StderrTraceSink::traceLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace tessaro::devtest
