/*
 * Runs a program or shell script through platform::runAndWait and turns each way it can fail into
 * one error text. The UI object is disabled only once the run goes ahead and re-enabled on every
 * path. A ".sh" path becomes the first argument of /bin/sh, and the shell's reserved statuses 126
 * and 127 count as failure; other exit codes and crashes still return true.
 */
#include "cloud/shell.h"

#include "platform/process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>
#include <QVariant>

#include <cerrno>
#include <system_error>

namespace tessaro::cloud {

namespace {

constexpr const char* kEnabledProperty = "enabled";
constexpr const char* kMessageTitle = "Message";
constexpr const char* kMessageText = "Error starting task.";
constexpr const char* kShell = "/bin/sh";
constexpr const char* kScriptSuffix = ".sh";
// Exit statuses the shell reserves for a command it could not find or run.
constexpr int kCommandNotExecutable = 126;
constexpr int kCommandNotFound = 127;

// Without an application object this yields an empty directory string.
QString defaultWorkingDirectory() {
    return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace

bool Esegui_Shell_Attendi(const std::string& path, const QStringList& arguments, WindowStyle /*style*/,
                          bool& showMessage, bool skipCheck, QObject* uiObject,
                          const std::filesystem::path& workingDirectory, platform::MessageBox* messageBox) {
    const QString program = QString::fromStdString(path);
    std::string failure;
    if (!skipCheck && !QFileInfo::exists(program)) {
        // The system's text for ENOENT is what the message box then shows.
        failure = std::generic_category().message(ENOENT);
    } else {
        if (uiObject != nullptr) uiObject->setProperty(kEnabledProperty, false);
        // The suffix test is case-sensitive, so a ".SH" file is run directly.
        const bool isScript = program.endsWith(QLatin1String(kScriptSuffix));
        const QString directory =
            workingDirectory.empty() ? defaultWorkingDirectory() : QString::fromStdString(workingDirectory.string());
        const auto outcome = isScript ? platform::runAndWait(kShell, QStringList{program} + arguments, directory)
                                      : platform::runAndWait(program, arguments, directory);
        if (!outcome.started) {
            failure = outcome.error.toStdString();
        } else if (isScript && !outcome.crashed &&
                   (outcome.exitCode == kCommandNotFound || outcome.exitCode == kCommandNotExecutable)) {
            failure = "the script's command could not be found or run (status " +
                      std::to_string(outcome.exitCode) + ")";
        }
    }
    // Set true on every path, including the missing-file case where it was never set false.
    if (uiObject != nullptr) uiObject->setProperty(kEnabledProperty, true);
    if (failure.empty()) return true;
    // showMessage is only read here; both it and a non-null messageBox are needed for the message.
    if (showMessage && messageBox != nullptr)
        messageBox->show(std::string(kMessageText) + "\r\n" + failure, kMessageTitle, platform::MessageIcon::Error);
    return false;
}

} // namespace tessaro::cloud
