/*
 * Creates one process-wide QCoreApplication on first need, unless one already exists.
 */
#include "testkit/qt_app.h"

#include <QCoreApplication>

namespace testkit {

void ensureQtApp() {
    if (QCoreApplication::instance() != nullptr) return;
    // Static, because QCoreApplication keeps using argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "tessaro-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace testkit
