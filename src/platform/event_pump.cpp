#include "platform/event_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace tessaro::platform {

std::int64_t tickMs() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void doEvents() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

} // namespace tessaro::platform
