#include "ui/debug_window_sink.h"

#include "devtest/debug_trace.h"
#include "ui/frmDebug.h"

#include <QApplication>
#include <QPointer>

namespace tessaro::ui {

namespace {

class DebugWindowSink : public devlink::TraceSink {
public:
    frmDebug* window() const { return window_; }

    // The window, created on first use (and again if something destroyed it).
    frmDebug& open() {
        if (window_.isNull()) window_ = new frmDebug;
        if (!window_->isVisible()) window_->show();
        return *window_;
    }

    void traceLine(std::string_view line) override { open().Add(line); }

private:
    QPointer<frmDebug> window_;
};

DebugWindowSink& sink() {
    // Never destroyed: the window must outlive every trace of the process.
    static DebugWindowSink* instance = new DebugWindowSink;
    return *instance;
}

devlink::TraceSink* openDebugWindow() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    sink().open();
    return &sink();
}

// Loaded with the library: from then on a traced frame finds the window.
const bool registered = (devtest::setDebugWindowOpener(&openDebugWindow), true);

} // namespace

frmDebug* debugWindow() {
    (void)registered;
    return sink().window();
}

} // namespace tessaro::ui
