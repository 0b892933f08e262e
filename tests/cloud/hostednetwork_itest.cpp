// tessaro hostednetwork against the stub tools, as a production line runs it.

#include "netsh_stubs.h"
#include "testkit/testkit.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

namespace stubs = netsh_stubs;

struct Run {
    int exitCode;
    std::string out, err;
};

// Runs the built tessaro binary as a child process. It inherits the fixture's PATH and so finds
// the stub tools first. The call waits up to 30 s, then gathers the exit code and both output
// streams.
Run runTessaro(const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromStdString(testkit::builtProgram("tessaro").string()), arguments);
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

class HostedNetworkCommand : public ::testing::Test {
protected:
    // Declaration order matters here. dir must exist before tools creates its bin folder, and the
    // PATH guard takes the stub path only after tools is built.
    HostedNetworkCommand() : tools(dir / "bin"), path(tools.path()), folder(stubs::privateFolder(dir / "scripts")) {}

    // Puts the subcommand and the private script folder in front of the given options.
    QStringList withFolder(QStringList arguments) const {
        return QStringList{"hostednetwork", "--script-folder", QString::fromStdString(folder.string())} + arguments;
    }

    testkit::TempDir dir;
    stubs::StubTools tools;
    stubs::PathGuard path;
    std::filesystem::path folder;
};

TEST_F(HostedNetworkCommand, PrintsTheNetwork) {
    tools.answer("show", stubs::kShowRunning);
    tools.answer("security", stubs::kSecurity);
    tools.answer("ipconfig", stubs::ipconfigWith("192.168.137.1"));
    const auto text = runTessaro(withFolder({}));
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // Device_IP is the hosted IP with its last part raised by one.
    EXPECT_EQ(text.out,
              "HostedNetwork_SSID: TessaroNet\nHostedNetwork_Password: Segreta123\nHostedNetwork_IP: 192.168.137.1\n"
              "HostedNetwork_Subnetmask: 255.255.255.0\nDevice_IP: 192.168.137.2\n");

    const auto json = runTessaro(withFolder({"--json"}));
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // In JSON the keys come in sorted order. The JSON form also carries HostedNetwork_Enable and
    // an empty errore, which the text form leaves out.
    EXPECT_EQ(json.out,
              "{\"Device_IP\":\"192.168.137.2\",\"HostedNetwork_Enable\":true,\"HostedNetwork_IP\":\"192.168.137.1\","
              "\"HostedNetwork_Password\":\"Segreta123\",\"HostedNetwork_SSID\":\"TessaroNet\","
              "\"HostedNetwork_Subnetmask\":\"255.255.255.0\",\"errore\":\"\"}\n");
}

TEST_F(HostedNetworkCommand, FailureGivesTheTaggedMessageAndExitOne) {
    tools.answer("show", stubs::kShowStopped);
    tools.answer("start", stubs::kStartFailed);
    const auto run = runTessaro(withFolder({}));
    // On failure nothing goes to stdout. The tagged message, with the tool's first line quoted,
    // goes to stderr, and the exit code is 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "[E6] Errore avvio HostedNetwork PC:\r\n'impossibile avviare'\n");
}

TEST_F(HostedNetworkCommand, BadArgumentIsAUsageError) {
    // An unknown option exits with 2, kept apart from the failure code 1.
    EXPECT_EQ(runTessaro({"hostednetwork", "--bogus"}).exitCode, 2);
}

} // namespace
