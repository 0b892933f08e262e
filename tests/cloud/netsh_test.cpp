/*
 * Drives clsNetsh against the stub tools. Esegui_Netsh takes a command index, writes
 * netsh_wlan_N.sh into the script folder unless a file by that name exists, runs it, then reads
 * and parses netsh_wlan_N.txt. HostedNetwork_Get chains show, start when the network is stopped,
 * security and ipconfig, and fills the public network fields. Its failures carry tags from E0 to
 * E13. The fixture keeps PATH on the stubs, records pauses instead of sleeping and logs message
 * boxes. Other tests cover the permission checks, shell quoting of the folder name and the Windows
 * XP switch read from osInfo.
 */
#include "cloud/netsh.h"
#include "cloud/netsh_script.h"
#include "cloud/sys_info.h"

#include "message_log.h"
#include "netsh_stubs.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using tessaro::cloud::clsNetsh;
namespace stubs = netsh_stubs;
namespace fs = std::filesystem;

// kCheckFile is the error when the folder, script or output file fails its check. kShellFile is
// the error when the script's command cannot be found. Each is followed by the path concerned.
const std::string kCheckFile = "ERRORE check file\r\n";
const std::string kShellFile = "ERRORE shell file\r\n";

// Stub tools on PATH, a private script folder, and a clsNetsh whose pauses
// are recorded instead of waited.
class NetshTest : public ::testing::Test {
protected:
    // dir precedes tools, path and folder in declaration order, so they are all built inside it.
    // net is configured in the body, once the folder exists.
    NetshTest() : tools(dir / "bin"), path(tools.path()), folder(stubs::privateFolder(dir / "scripts")) {
        net.setScriptFolder(folder);
        // Pauses go into a vector, so tests check their lengths without waiting.
        net.setPause([this](int ms) { pauses.push_back(ms); });
        net.setMessageBox(&messageLog);
    }

    // Script and output share the index in their names.
    fs::path script(int index) const { return folder / ("netsh_wlan_" + std::to_string(index) + ".sh"); }
    fs::path output(int index) const { return folder / ("netsh_wlan_" + std::to_string(index) + ".txt"); }

    // A script the user put there, readable and writable by the user only.
    void ownScript(int index, const std::string& content) const {
        // Owner read and write only, so the script passes the permission check.
        std::ofstream(script(index), std::ios::binary) << content;
        fs::permissions(script(index), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    }

    // Answers show, security and ipconfig for a running network whose hosted adapter has address
    // ip.
    void answerRunningNetwork(std::string_view ip = "192.168.137.1") const {
        tools.answer("show", stubs::kShowRunning);
        tools.answer("security", stubs::kSecurity);
        tools.answer("ipconfig", stubs::ipconfigWith(ip));
    }

    testkit::TempDir dir;
    stubs::StubTools tools;
    stubs::PathGuard path;
    fs::path folder;
    clsNetsh net;
    std::vector<int> pauses;
    std::vector<std::string> messages;
    cloudtest::MessageLog messageLog{messages};
};

// errore starts non-empty to show that success clears it. No start call is made, and three 500 ms
// pauses are recorded, as many as the commands run.
TEST_F(NetshTest, RunningNetworkIsCollectedWithoutStarting) {
    answerRunningNetwork();
    std::string errore = "stale";
    ASSERT_TRUE(net.HostedNetwork_Get(errore)) << errore;
    EXPECT_EQ(errore, "");
    EXPECT_TRUE(net.HostedNetwork_Enable);
    EXPECT_EQ(net.HostedNetwork_SSID, "TessaroNet");
    EXPECT_EQ(net.HostedNetwork_Password, "Segreta123");
    EXPECT_EQ(net.HostedNetwork_IP, "192.168.137.1");
    EXPECT_EQ(net.HostedNetwork_Subnetmask, "255.255.255.0");
    EXPECT_EQ(net.Device_IP, "192.168.137.2");
    EXPECT_EQ(tools.calls(), (std::vector<std::string>{"netsh wlan show hostednetwork",
                                                       "netsh wlan show hostednetwork setting=security",
                                                       "ipconfig /all"}));
    EXPECT_EQ(pauses, (std::vector<int>{500, 500, 500}));
}

// A second Get after success runs only show, so the calls grow from three to four. A stopped state
// then gives E3 and clears HostedNetwork_Enable.
TEST_F(NetshTest, RecheckLooksAtSsidAndStateOnly) {
    answerRunningNetwork();
    std::string errore;
    ASSERT_TRUE(net.HostedNetwork_Get(errore)) << errore;
    ASSERT_TRUE(net.HostedNetwork_Get(errore)) << errore;
    EXPECT_EQ(tools.calls().size(), 4u);
    EXPECT_EQ(tools.calls().back(), "netsh wlan show hostednetwork");

    tools.answer("show", stubs::kShowStopped);
    EXPECT_FALSE(net.HostedNetwork_Get(errore));
    EXPECT_EQ(errore, "[E3] Controllo HostedNetwork PC fallito: SSID o stato non corretto");
    EXPECT_FALSE(net.HostedNetwork_Enable);
}

// A show with none of the known keywords gives E4 with an empty quoted text. With PATH on a folder
// without tools, the recheck fails in the shell with E2, where a first Get gives E5.
TEST_F(NetshTest, RecheckFailures) {
    answerRunningNetwork();
    std::string errore;
    ASSERT_TRUE(net.HostedNetwork_Get(errore)) << errore;

    tools.answer("show", "Nessuna rete ospitata.\r\n");
    EXPECT_FALSE(net.HostedNetwork_Get(errore));
    EXPECT_EQ(errore, "[E4] Controllo HostedNetwork PC fallito. Numero parametri non valido\r\n\"\"");

    const stubs::PathGuard noTools(dir.path().string());
    EXPECT_FALSE(net.HostedNetwork_Get(errore));
    EXPECT_EQ(errore, "[E2] Controllo HostedNetwork PC fallito:\r\n" + kShellFile + script(1).string());
    EXPECT_FALSE(net.HostedNetwork_Enable);
}

// afterstart makes show report running once start has run. show is not run again after start, and
// Device_IP is still derived.
TEST_F(NetshTest, StoppedNetworkIsStartedOnce) {
    answerRunningNetwork();
    tools.answer("show", stubs::kShowStopped);
    tools.answer("start", stubs::kStartOk);
    tools.answer("afterstart", stubs::kShowRunning);
    std::string errore;
    ASSERT_TRUE(net.HostedNetwork_Get(errore)) << errore;
    EXPECT_EQ(tools.calls(), (std::vector<std::string>{"netsh wlan show hostednetwork",
                                                       "netsh wlan start hostednetwork",
                                                       "netsh wlan show hostednetwork setting=security",
                                                       "ipconfig /all"}));
    EXPECT_EQ(net.Device_IP, "192.168.137.2");
}

// show, start and ipconfig are the answers for the case, startStatus is start's exit code, and
// errore is the expected message.
struct FailureCase {
    const char* name;
    std::string show, start, ipconfig;
    int startStatus;
    std::string errore;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class NetshGetFailure : public NetshTest, public ::testing::WithParamInterface<FailureCase> {};

// The running answers supply security; the case then overrides show, start and ipconfig.
TEST_P(NetshGetFailure, ReportsTheTaggedMessage) {
    const auto& c = GetParam();
    answerRunningNetwork();
    tools.answer("show", c.show);
    tools.answer("start", c.start);
    tools.answer("ipconfig", c.ipconfig);
    tools.answerStatus("start", c.startStatus);
    std::string errore;
    EXPECT_FALSE(net.HostedNetwork_Get(errore));
    EXPECT_EQ(errore, c.errore);
    EXPECT_FALSE(net.HostedNetwork_Enable);
}

// A failing start still has its first line quoted in E6. An ipconfig with no hosted adapter gives
// E13, an unavailable network gives E9 with its SSID, a show without keywords gives E10, and a
// start that prints nothing gives E7.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetshGetFailure,
    ::testing::Values(
        // The tool's own failure status does not hide its message.
        FailureCase{"CannotStart", std::string(stubs::kShowStopped), std::string(stubs::kStartFailed),
                    stubs::ipconfigWith("192.168.137.1"), 1,
                    "[E6] Errore avvio HostedNetwork PC:\r\n'impossibile avviare'"},
        FailureCase{"NoHostedAdapter", std::string(stubs::kShowRunning), "", std::string(stubs::kIpconfigNoHostedAdapter), 0,
                    "[E13] Controllo HostedNetwork PC fallito. Numero parametri non valido (D)\r\n\"\""},
        FailureCase{"Unavailable", std::string(stubs::kShowUnavailable), "", stubs::ipconfigWith("192.168.137.1"), 0,
                    "[E9] Controllo HostedNetwork PC:\r\n'TessaroNet' non disponibile"},
        FailureCase{"NoKeywords", "Il servizio WLAN non è in esecuzione.\r\n", "", stubs::ipconfigWith("192.168.137.1"), 0,
                    "[E10] Controllo HostedNetwork PC fallito. Numero parametri non valido\r\n\"\""},
        FailureCase{"StartSaysNothing", std::string(stubs::kShowStopped), "", stubs::ipconfigWith("192.168.137.1"), 0,
                    "[E7] Controllo HostedNetwork PC fallito. Numero parametri non valido\r\n\"\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A fresh clsNetsh per case makes each Get a first collection. The last part of the address goes
// up by one; 9 to 10 and 99 to 100 show it is added as a number, not a digit.
TEST_F(NetshTest, DeviceIpIsTheNextAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"192.168.137.1", "192.168.137.2"}, {"10.42.0.9", "10.42.0.10"}, {"172.16.5.99", "172.16.5.100"}};
    for (const auto& [ip, device] : cases) {
        clsNetsh fresh;
        fresh.setScriptFolder(folder);
        fresh.setPause([](int) {});
        answerRunningNetwork(ip);
        std::string errore;
        EXPECT_TRUE(fresh.HostedNetwork_Get(errore)) << errore;
        EXPECT_EQ(fresh.Device_IP, device) << ip;
    }
}

// An address with three parts fails Get with no error text, leaving Device_IP empty and the
// network disabled.
TEST_F(NetshTest, MalformedAddressLeavesTheNetworkUnusable) {
    answerRunningNetwork("192.168.137");
    std::string errore;
    EXPECT_FALSE(net.HostedNetwork_Get(errore));
    EXPECT_EQ(errore, "");
    EXPECT_EQ(net.Device_IP, "");
    EXPECT_FALSE(net.HostedNetwork_Enable);
}

TEST_F(NetshTest, ScriptIsWrittenOnceWithTheFolderInPlaceOfTheCurrentDirectory) {
    tools.answer("arp", stubs::kArp);
    std::string result, errore;
    ASSERT_TRUE(net.Esegui_Netsh(8, result, errore)) << errore;
    EXPECT_EQ(result, "a4:cf:12:00:11:22\r\n");
    // The written script is arp -a redirected to the output file's full quoted path, with no
    // trailing newline, and the run shows no message box.
    EXPECT_TRUE(testkit::sameBytes(testkit::readFile(script(8)), "arp -a > \"" + output(8).string() + "\""));
    EXPECT_TRUE(fs::exists(output(8)));
    EXPECT_TRUE(messages.empty());
}

// The user's script writes a relative file name and the result is still read, so the script runs
// with the folder as its working directory. The file is left unchanged and no stub is called.
TEST_F(NetshTest, ExistingScriptWithOtherContentIsUsedAsItIs) {
    const std::string own = "printf 'Nome SSID : \"AltraRete\"\\r\\n  Stato : Avviato\\r\\n' > netsh_wlan_1.txt";
    ownScript(1, own);
    std::string result, errore;
    ASSERT_TRUE(net.Esegui_Netsh(1, result, errore)) << errore;
    EXPECT_EQ(result, "AltraRete\r\navviato\r\n1\r\n");
    EXPECT_EQ(testkit::readFile(script(1)), own);
    EXPECT_TRUE(tools.calls().empty());
}

// A script that writes nothing fails even though an older output file is present, and result is
// emptied, so output from an earlier run never counts.
TEST_F(NetshTest, PreviousOutputIsNeverReadAgain) {
    ownScript(1, "true");
    std::ofstream(output(1), std::ios::binary) << stubs::kShowRunning;
    std::string result = "stale", errore;
    EXPECT_FALSE(net.Esegui_Netsh(1, result, errore));
    EXPECT_EQ(errore, kCheckFile + output(1).string());
    EXPECT_EQ(result, "");
}

// The script cannot run its command, and no output file is left behind. A first Get reports the
// same failure as E5.
TEST_F(NetshTest, MissingToolIsAShellFailure) {
    const stubs::PathGuard noTools(dir.path().string());
    std::string result, errore;
    EXPECT_FALSE(net.Esegui_Netsh(1, result, errore));
    EXPECT_EQ(errore, kShellFile + script(1).string());
    EXPECT_FALSE(fs::exists(output(1)));

    EXPECT_FALSE(net.HostedNetwork_Get(errore));
    EXPECT_EQ(errore, "[E5] Controllo HostedNetwork PC fallito:\r\n" + kShellFile + script(1).string());
}

// Each step's failure carries its own tag: security E11, ipconfig E12, start E8. Removing script 6
// lets the security step pass again, so the failure moves on to ipconfig.
TEST_F(NetshTest, LaterStepsReportTheCommandsFailure) {
    answerRunningNetwork();
    // A script that cannot run its command stands for a tool missing at that step.
    ownScript(6, "no-such-tool-here");
    std::string errore;
    EXPECT_FALSE(net.HostedNetwork_Get(errore));
    EXPECT_EQ(errore, "[E11] Recupero password HostedNetwork PC fallito:\r\n" + kShellFile + script(6).string());

    fs::remove(script(6));
    ownScript(5, "no-such-tool-here");
    EXPECT_FALSE(net.HostedNetwork_Get(errore));
    EXPECT_EQ(errore, "[E12] Recupero IP e Subnetmask HostedNetwork PC fallito:\r\n" + kShellFile + script(5).string());

    // With the network stopped, the broken start script gives E8.
    tools.answer("show", stubs::kShowStopped);
    ownScript(2, "no-such-tool-here");
    EXPECT_FALSE(net.HostedNetwork_Get(errore));
    EXPECT_EQ(errore, "[E8] Errore avvio HostedNetwork PC.\r\n" + kShellFile + script(2).string());
}

// Indices 0, 9 and -1 fail the check, and no script file is written for them.
TEST_F(NetshTest, IndexOutsideTheTableIsACheckFailure) {
    for (std::int16_t index : {0, 9, -1}) {
        std::string result, errore;
        EXPECT_FALSE(net.Esegui_Netsh(index, result, errore));
        EXPECT_EQ(errore, kCheckFile + script(index).string());
        EXPECT_FALSE(fs::exists(script(index)));
    }
}

// Neither a group-writable folder nor a script writable by others is run. A refused folder also
// stops the script from being written.
TEST_F(NetshTest, ScriptsOthersCanWriteAreNotRun) {
    std::string result, errore;
    // A folder others can write into.
    fs::permissions(folder, fs::perms::group_write, fs::perm_options::add);
    EXPECT_FALSE(net.Esegui_Netsh(1, result, errore));
    EXPECT_EQ(errore, kCheckFile + script(1).string());
    EXPECT_FALSE(fs::exists(script(1)));
    fs::permissions(folder, fs::perms::group_write, fs::perm_options::remove);

    // A script others can write.
    std::ofstream(script(1), std::ios::binary) << "touch ran";
    // others_write alone is enough to refuse the script. Had it run, touch would have left ran in
    // the folder.
    fs::permissions(script(1), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write,
                    fs::perm_options::replace);
    EXPECT_FALSE(net.Esegui_Netsh(1, result, errore));
    EXPECT_EQ(errore, kCheckFile + script(1).string());
    EXPECT_FALSE(fs::exists(folder / "ran"));

    // A script another user owns (only root can arrange that).
    if (::geteuid() == 0) {
        // Removes the others bit so that only the foreign owner causes the refusal.
        fs::permissions(script(1), fs::perms::others_write, fs::perm_options::remove);
        ASSERT_EQ(::chown(script(1).c_str(), 65534, 65534), 0);
        EXPECT_FALSE(net.Esegui_Netsh(1, result, errore));
        EXPECT_EQ(errore, kCheckFile + script(1).string());
        EXPECT_FALSE(fs::exists(folder / "ran"));
    }
}

TEST_F(NetshTest, MissingFolderIsACheckFailure) {
    net.setScriptFolder(dir / "absent");
    std::string result, errore;
    EXPECT_FALSE(net.Esegui_Netsh(1, result, errore));
    // The error names the script path inside the missing folder.
    EXPECT_EQ(errore, kCheckFile + (dir / "absent" / "netsh_wlan_1.sh").string());
}

TEST_F(NetshTest, FolderNamesThatAreSpecialToTheShellStayOneWord) {
    // Quotes, a dollar sign, backticks and a backslash in the folder name must reach the shell as
    // one literal path, so the output file lands inside it.
    const fs::path odd = stubs::privateFolder(dir / "a \"b\" $HOME `x` \\c");
    net.setScriptFolder(odd);
    tools.answer("arp", stubs::kArp);
    std::string result, errore;
    ASSERT_TRUE(net.Esegui_Netsh(8, result, errore)) << errore;
    EXPECT_EQ(result, "a4:cf:12:00:11:22\r\n");
    EXPECT_TRUE(fs::exists(odd / "netsh_wlan_8.txt"));
}

TEST_F(NetshTest, RunningDoesNotChangeTheCurrentDirectory) {
    const auto before = fs::current_path();
    tools.answer("arp", stubs::kArp);
    std::string result, errore;
    ASSERT_TRUE(net.Esegui_Netsh(8, result, errore)) << errore;
    // The script's working directory does not carry over to the test process.
    EXPECT_EQ(fs::current_path(), before);
}

// Stands in for Windows XP on this thread for its lifetime.
class WindowsXp {
public:
    // Copies osInfo and sets isWindowsXP; the destructor restores the whole copy.
    WindowsXp() : saved_(tessaro::cloud::osInfo()) { tessaro::cloud::osInfo().isWindowsXP = true; }
    ~WindowsXp() { tessaro::cloud::osInfo() = saved_; }

private:
    tessaro::cloud::OsInfo saved_;
};

// Under XP, Esegui_Netsh fails with E0 and Get with E1. With SKIP_ON_XP set, index 1 fails
// silently while index 8 (arp) still runs. Get then succeeds with Enable true and an empty SSID,
// without calling netsh.
TEST_F(NetshTest, WindowsXp) {
    EXPECT_TRUE(net.HostedNetwork_Compatibile());
    tools.answer("arp", stubs::kArp);
    const WindowsXp xp;
    EXPECT_FALSE(net.HostedNetwork_Compatibile());
    std::string result, errore;
    EXPECT_FALSE(net.Esegui_Netsh(1, result, errore));
    EXPECT_EQ(errore, "[E0] HostedNetwork non compatibile con XP");
    EXPECT_FALSE(net.HostedNetwork_Get(errore));
    EXPECT_EQ(errore, "[E1] HostedNetwork non compatibile con XP");

    net.SKIP_ON_XP = true;
    EXPECT_FALSE(net.Esegui_Netsh(1, result, errore));
    EXPECT_EQ(errore, "");
    EXPECT_TRUE(net.Esegui_Netsh(8, result, errore)) << errore;
    EXPECT_EQ(result, "a4:cf:12:00:11:22\r\n");
    EXPECT_TRUE(net.HostedNetwork_Get(errore));
    EXPECT_TRUE(net.HostedNetwork_Enable);
    EXPECT_EQ(net.HostedNetwork_SSID, "");
    EXPECT_EQ(tools.calls(), std::vector<std::string>{"arp -a"});
}

// Uses the real system info: not XP, and a non-empty version name.
TEST(NetshSystem, NeverWindowsXpHere) {
    clsNetsh net;
    EXPECT_FALSE(tessaro::cloud::osInfo().isWindowsXP);
    EXPECT_FALSE(tessaro::cloud::osInfo().versionName.empty());
    EXPECT_TRUE(net.HostedNetwork_Compatibile());
}

} // namespace
