/*
 * Runs an external program to its end and reports how it ended. The program gets the null device
 * for all input and output. The wait runs a local event loop on the application's thread and
 * blocks on any other thread.
 */
#include "platform/process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QThread>

#include <optional>

namespace tessaro::platform {

namespace {

bool canPumpEvents() {
    const QCoreApplication* app = QCoreApplication::instance();
    // A local loop is run only on the application object's own thread.
    return app != nullptr && app->thread() == QThread::currentThread();
}

} // namespace

ProcessOutcome runAndWait(const QString& program, const QStringList& arguments,
                          const QString& workingDirectory) {
    ProcessOutcome outcome;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    // The child never waits for input, and its output is discarded.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    // Connected before the start, so an end seen by the event loop is never missed.
    std::optional<QEventLoop> loop;
    if (canPumpEvents()) {
        loop.emplace();
        QObject::connect(&process, &QProcess::finished, &*loop, &QEventLoop::quit);
    }

    process.start();
    // -1 means no time limit on starting.
    if (!process.waitForStarted(-1)) {
        outcome.error = process.errorString();
        return outcome;
    }
    outcome.started = true;
    // A program may already have ended by now; its finished signal has passed, and exec() would
    // then never be quit, so the wait is skipped.
    if (process.state() != QProcess::NotRunning) {
        if (loop)
            loop->exec();
        else
            process.waitForFinished(-1);
    }
    // After a crash exitCode keeps -1 and error holds the system's text.
    if (process.exitStatus() == QProcess::CrashExit) {
        outcome.crashed = true;
        outcome.error = process.errorString();
    } else {
        outcome.exitCode = process.exitCode();
    }
    return outcome;
}

} // namespace tessaro::platform
