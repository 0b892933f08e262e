// Vespiro: the firmware upgrade window.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

// Runs a Qt application whose only window shows the program name as a label, until the event loop
// ends.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vespiro");
    QMainWindow window;
    window.setWindowTitle("Vespiro");
    window.setCentralWidget(new QLabel("Vespiro"));
    window.show();
    return QApplication::exec();
}
