/*
 * These tests check Esegui_Shell_Attendi, which runs a program, waits for it to finish and returns
 * whether the program could be started, not its exit status. They cover how arguments and the
 * working directory are passed, start-failure messages sent through a message log, how a UI
 * object's "enabled" property is toggled around the run, and the switch that lets a bare program
 * name be found. The lower-level runAndWait is tested for how it reports exit, crash or start
 * failure, and for running the host event loop while it waits.
 */
#include "cloud/shell.h"
#include "platform/process.h"

#include "message_log.h"
#include "testkit/testkit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using tessaro::cloud::Esegui_Shell_Attendi;
using tessaro::cloud::WindowStyle;
namespace fs = std::filesystem;

// Records every value the "enabled" property takes.
class EnabledRecorder : public QObject {
public:
    std::vector<bool> values;

protected:
    // "enabled" is a dynamic property on a plain QObject, so each setProperty call, whether from
    // the test or from the code under test, raises DynamicPropertyChange; the new value is
    // recorded here.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::DynamicPropertyChange) values.push_back(property("enabled").toBool());
        return QObject::event(e);
    }
};

class ShellTest : public ::testing::Test {
protected:
    fs::path writeScript(const std::string& name, const std::string& text) const {
        return dir.write(name, text);
    }
    // The window is always hidden and the fifth argument is false; start failures are appended to
    // messages in the form "Message|text".
    bool run(const fs::path& path, const QStringList& arguments, bool showMessage = true,
             QObject* ui = nullptr, const fs::path& workingDirectory = {}) {
        return Esegui_Shell_Attendi(path.string(), arguments, WindowStyle::Hidden, showMessage, false, ui,
                                    workingDirectory, &messageLog);
    }

    testkit::TempDir dir;
    std::vector<std::string> messages;
    cloudtest::MessageLog messageLog{messages};
};

TEST_F(ShellTest, ScriptGetsItsWorkingDirectoryAndArgumentsAsGiven) {
    const fs::path work = dir / "work dir";
    fs::create_directories(work);
    const auto script = writeScript("show.sh", "pwd > out.txt; for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> out.txt; done");
    const auto before = fs::current_path();
    // The quoted words, "$HOME" and the embedded quote arrive unchanged, so the arguments are not
    // expanded by a shell. pwd shows the script ran in work, while the test process's own current
    // directory is unchanged afterwards.
    ASSERT_TRUE(run(script, {"two words", "$HOME", "a\"b"}, true, nullptr, work));
    EXPECT_EQ(testkit::readFile(work / "out.txt"), work.string() + "\n[two words]\n[$HOME]\n[a\"b]\n");
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ShellTest, ToolsExitStatusIsNotAFailure) {
    // The script exits with 3, but the call still returns true because the program started.
    EXPECT_TRUE(run(writeScript("fails.sh", "exit 3"), {}));
}

TEST_F(ShellTest, FailuresShowTheMessageWhenAsked) {
    EXPECT_FALSE(run(dir / "absent.sh", {}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Message|Error starting task.\r\nNo such file or directory");

    // A script that cannot find its own command also counts as a failure. Only the message prefix
    // is checked, because the detail text after it varies.
    EXPECT_FALSE(run(writeScript("missing-tool.sh", "no-such-tool-anywhere"), {}));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].rfind("Message|Error starting task.\r\n", 0), 0u) << messages[1];

    // With showMessage false the failure is still returned, but no message is logged.
    EXPECT_FALSE(run(dir / "absent.sh", {}, false));
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(ShellTest, UiObjectIsDisabledForTheRun) {
    // Property-change events are only delivered with an application.
    int argc = 1;
    char name[] = "shell_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EnabledRecorder ui;
    EXPECT_TRUE(run(writeScript("ok.sh", "true"), {}, false, &ui));
    // The object is disabled before the program runs and enabled again afterwards.
    EXPECT_EQ(ui.values, (std::vector<bool>{false, true}));
    // A failed start leaves the object enabled too.
    ui.setProperty("enabled", false);
    ui.values.clear();
    EXPECT_FALSE(run(dir / "absent.sh", {}, false, &ui));
    // The property was set to false beforehand, and the only change recorded is back to true.
    EXPECT_EQ(ui.values, std::vector<bool>{true});
}

TEST_F(ShellTest, SkippedCheckFindsProgramsOnPath) {
    bool showMessage = false;
    // With the fifth argument true, the bare name "true" runs; with it false, the same name fails
    // to start.
    EXPECT_TRUE(Esegui_Shell_Attendi("true", {}, WindowStyle::Hidden, showMessage, true, nullptr, dir.path()));
    EXPECT_FALSE(Esegui_Shell_Attendi("true", {}, WindowStyle::Hidden, showMessage, false, nullptr, dir.path()));
}

TEST(ProcessRunAndWait, ReportsHowTheProgramEnded) {
    using tessaro::platform::runAndWait;
    const auto exited = runAndWait("/bin/sh", {"-c", "exit 7"}, {});
    EXPECT_TRUE(exited.started);
    EXPECT_FALSE(exited.crashed);
    EXPECT_EQ(exited.exitCode, 7);

    const auto killed = runAndWait("/bin/sh", {"-c", "kill -9 $$"}, {});
    EXPECT_TRUE(killed.started);
    // A process killed by a signal reports crashed; the exit code is not checked.
    EXPECT_TRUE(killed.crashed);

    const auto absent = runAndWait("/no/such/program", {}, {});
    EXPECT_FALSE(absent.started);
    // A missing executable reports started false and a non-empty error text.
    EXPECT_FALSE(absent.error.isEmpty());
}

// With an application, the wait runs its event loop: a timer fires while the
// program runs.
TEST(ProcessRunAndWait, HostEventsRunDuringTheWait) {
    int argc = 1;
    char name[] = "shell_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    bool fired = false;
    // A zero-delay single shot only fires when the event loop runs, and app.exec is never called,
    // so fired can become true only through runAndWait.
    QTimer::singleShot(0, [&fired] { fired = true; });
    const auto outcome = tessaro::platform::runAndWait("/bin/sh", {"-c", "sleep 0.2"}, {});
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(fired);
}

} // namespace
