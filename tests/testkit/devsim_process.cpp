/*
 * Runs tessaro-devsim through a QProcess held behind Impl and reads the first line it prints as
 * the device path. On destruction it asks the program to end and kills it if it is still running
 * after 5 s.
 */
#include "testkit/devsim_process.h"

#include "testkit/qt_app.h"
#include "testkit/testkit.h"

#include <QProcess>
#include <QStringList>

namespace testkit {

struct DevsimProcess::Impl {
    QProcess process;
};

DevsimProcess::DevsimProcess(const std::vector<std::string>& args) : impl_(std::make_unique<Impl>()) {
    // QProcess needs a QCoreApplication to exist.
    ensureQtApp();
    QStringList arguments;
    for (const auto& a : args) arguments << QString::fromStdString(a);
    impl_->process.start(QString::fromStdString(builtProgram("tessaro-devsim").string()), arguments);
    // If the program does not start within 10 s, path_ stays "".
    if (!impl_->process.waitForStarted(10000)) return;
    // Waits until a whole line is buffered. Each waitForReadyRead allows 10 s for more output, so
    // 10 s of silence ends the wait.
    while (!impl_->process.canReadLine() && impl_->process.waitForReadyRead(10000)) {
    }
    if (impl_->process.canReadLine()) path_ = impl_->process.readLine().trimmed().toStdString();
}

DevsimProcess::~DevsimProcess() {
    // A program that has already ended needs no stopping.
    if (impl_->process.state() == QProcess::NotRunning) return;
    impl_->process.terminate();
    if (!impl_->process.waitForFinished(5000)) {
        impl_->process.kill();
        impl_->process.waitForFinished(5000);
    }
}

bool DevsimProcess::running() const { return impl_->process.state() != QProcess::NotRunning; }

int DevsimProcess::waitForExit(int timeoutMs) {
    // -1 only when the program is still running after the timeout. Otherwise this is the exit code
    // of the ended program.
    if (running() && !impl_->process.waitForFinished(timeoutMs)) return -1;
    return impl_->process.exitCode();
}

std::string DevsimProcess::errorOutput() { return impl_->process.readAllStandardError().toStdString(); }

} // namespace testkit
