// tessaro boot ping as a person runs it, against tessaro-devsim.

#include "testkit/devsim_process.h"
#include "testkit/qt_app.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::ProgramRun;

// Runs the command with its arguments; output holds standard output and error.
ProgramRun runBootPing(const std::string& arguments) {
    // The program path is single-quoted for the shell, and the trailing 2>&1 is what brings the
    // error stream into output.
    return testkit::runCommand("'" + testkit::builtProgram("tessaro").string() + "' boot ping " + arguments + " 2>&1");
}

class BootPing : public ::testing::Test {
protected:
    void SetUp() override { testkit::ensureQtApp(); }
};

TEST_F(BootPing, GoodReplyThenNoReply) {
    // The second ping's reply is dropped.
    testkit::DevsimProcess devsim({"--drop-reply", "2"});
    // An empty path means the simulator did not start; its error output says why.
    ASSERT_FALSE(devsim.path().empty()) << devsim.errorOutput();

    const ProgramRun good = runBootPing("--port '" + devsim.path() + "'");
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_EQ(good.output, "Good reply from the bootloader on " + devsim.path() + "\n");

    const ProgramRun silent = runBootPing("--json --port '" + devsim.path() + "'");
    EXPECT_EQ(silent.exitCode, 1);
    // With --json a failure prints one JSON line and then the same message again as plain text;
    // Porta_Com is 0 because only a path was given.
    EXPECT_EQ(silent.output, "{\"Porta_Com\": 0, \"device\": \"" + devsim.path() +
                                 "\", \"ok\": false, \"message\": \"Boot: serial number non letto\"}\n"
                                 "Boot: serial number non letto\n");
}

TEST_F(BootPing, PortThatDoesNotOpenAndUsage) {
    const ProgramRun missing = runBootPing("--port /dev/tessaro-no-such-port");
    EXPECT_EQ(missing.exitCode, 1);
    // Only the first line is compared: the opening message names COM0 and the default 38400 baud,
    // and the path appears somewhere later in the output.
    EXPECT_EQ(missing.output.substr(0, missing.output.find('\n')), "Apertura COM0 a 38400");
    EXPECT_NE(missing.output.find("/dev/tessaro-no-such-port"), std::string::npos) << missing.output;

    // Exit code 2 marks a usage error: no port at all, or a speed the command does not accept.
    EXPECT_EQ(runBootPing("").exitCode, 2);
    EXPECT_EQ(runBootPing("--port 5 --speed 9").exitCode, 2);
}

} // namespace
