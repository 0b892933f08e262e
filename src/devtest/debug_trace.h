#pragma once
// Where the command layer's frame trace goes when a trace is wanted and the
// host installed no sink of its own (devlink/frame_trace.h): the debug log
// window in a host with a GUI (the ui subsystem registers it), standard error
// otherwise, so a trace is useful from the command line too.

#include "devlink/frame_trace.h"

namespace tessaro::devtest {

// Opens (or shows again) the debug log window and returns the sink that adds
// lines to it; nullptr when the process has no GUI.
using DebugWindowOpener = devlink::TraceSink* (*)();

// Registers the opener (the ui subsystem does, when it is built).
void setDebugWindowOpener(DebugWindowOpener opener);

// Makes sure a trace sink is installed: the host's own if it set one, else
// the debug window, else standard error. Returns the sink in use.
devlink::TraceSink& ensureDebugTraceSink();

// Writes every line to standard error, followed by a line end.
class StderrTraceSink : public devlink::TraceSink {
public:
    void traceLine(std::string_view line) override;
};

} // namespace tessaro::devtest
