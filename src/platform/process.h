#pragma once
// Start a program and wait for it to end, the way a Windows host starts a
// tool and polls its exit code. The program gets its working directory and
// its arguments directly: nothing goes through a shell's quoting and the
// caller's current directory is never changed.

#include <QString>
#include <QStringList>

namespace tessaro::platform {

struct ProcessOutcome {
    bool started = false;   // false: the program could not be started at all
    bool crashed = false;   // it ended by a signal instead of exiting
    int exitCode = -1;      // its exit status when it exited normally
    QString error;          // the system's description when it did not start or crashed
};

// Starts `program` (a path, or a name looked up on PATH) with `arguments` in
// `workingDirectory` and returns when it has ended. Its standard input,
// output and error are the null device. With a QCoreApplication on the
// calling thread the wait runs that thread's event loop (blocking until the
// process ends, never spinning); without one it blocks without pumping. No
// time-out: a program that never ends is never given up on.
ProcessOutcome runAndWait(const QString& program, const QStringList& arguments,
                          const QString& workingDirectory);

} // namespace tessaro::platform
