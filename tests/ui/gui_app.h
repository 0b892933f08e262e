#pragma once
// The QApplication of the GUI tests, created on first use.

#include <QApplication>

inline void ensureGuiApp() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "ui_guitests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's GUI objects do not survive static teardown.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}
