// cFTP against a real FTP server on loopback (pyftpdlib, started once for
// the suite): one port with machine listings (MLSD), one with LIST only.

#include "support/ftp_client.h"

#include "testkit/loopback_server.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using tessaro::cDirList;
using tessaro::cFTP;

namespace {

// Credentials the loopback server accepts, taken from the server helper so both sides agree.
constexpr const char* kUser = testkit::FtpServer::kUser;
constexpr const char* kPassword = testkit::FtpServer::kPassword;

// Records every event; can set the transfer's cancel flag at the Nth progress event.
struct Recorder : tessaro::cFTPEvents {
    struct Progress {
        std::int32_t done, total;
        float percent;
    };
    void FileTransferInit(const std::string& remote) override { inits.push_back(remote); }
    void FileTransferProgress(std::int32_t done, std::int32_t total, float percent) override {
        progress.push_back({done, total, percent});
        // Events are counted from 1: with cancelAt 2 the flag is raised while the second progress
        // event is handled, so the transfer sees it after two blocks.
        if (cancel != nullptr && static_cast<int>(progress.size()) == cancelAt) *cancel = true;
    }
    void AggiornaStatus(const std::string& text) override { statuses.push_back(text); }

    std::vector<std::string> inits, statuses;
    std::vector<Progress> progress;
    bool* cancel = nullptr;
    int cancelAt = 0;
};

// Deterministic for a given seed, so a failing size can be rerun with the same bytes.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(gen() & 0xFF);
    if (n > 2) bytes.replace(0, 2, "\r\n"); // line ends must travel untouched
    return bytes;
}

// A server that greets, lets the login through and drops the connection at
// one command; it keeps the commands it received.
class DroppingServer {
public:
    // Binds the listener to loopback port 0 so the system picks a free port, reads the chosen port
    // back with getsockname and starts serving on a thread at once; a backlog of 1 is enough
    // because only one client is accepted.
    explicit DroppingServer(std::string dropAt) : dropAt_(std::move(dropAt)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Joins the thread before closing the listener, so serve never works on a closed descriptor.
    ~DroppingServer() {
        finish();
        ::close(listener_);
    }
    // Waits for the client to leave, then returns what it said.
    const std::vector<std::string>& commands() {
        finish();
        return commands_;
    }
    int port = 0;

private:
    void serve() {
        // Only one client is served; if accept fails, as after finish shuts the listener down, the
        // thread simply ends.
        const int peer = ::accept(listener_, nullptr, nullptr);
        if (peer < 0) return;
        auto say = [&](const char* text) { ::send(peer, text, std::strlen(text), MSG_NOSIGNAL); };
        say("220 fake ready\r\n");
        std::string received;
        char c = 0;
        // Reads one byte at a time and splits commands at LF, dropping a trailing CR, so each
        // stored command has no line end.
        while (::recv(peer, &c, 1, 0) == 1) {
            if (c != '\n') {
                received += c;
                continue;
            }
            if (!received.empty() && received.back() == '\r') received.pop_back();
            commands_.push_back(received);
            // The command matching dropAt is recorded, then the connection closes without a reply;
            // with a prefix that no command starts with, the loop runs until the client closes.
            if (received.starts_with(dropAt_)) break;
            // USER and PASS get the replies that complete a login; anything else is refused with
            // 502.
            if (received.starts_with("USER")) say("331 password please\r\n");
            else if (received.starts_with("PASS")) say("230 welcome\r\n");
            else say("502 not here\r\n");
            received.clear();
        }
        ::close(peer);
    }
    // Shutting the listener down wakes an accept still waiting, so join cannot hang when no client
    // came; after the first call the thread is no longer joinable and later calls return at once.
    void finish() {
        if (!thread_.joinable()) return;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
    }
    std::string dropAt_;
    std::vector<std::string> commands_;
    int listener_ = -1;
    std::thread thread_;
};

// A loopback port nobody listens on (bound, then released).
int unusedPort() {
    // Binding port 0 lets the system pick a free port; the socket is closed without ever
    // listening, so a connect to that port is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(s);
    return ntohs(a.sin_port);
}

class FtpClientTest : public ::testing::Test {
protected:
    // Built once for all tests: a served folder holding files whose names and sizes the tests
    // check, including a name with blanks and a neighbour that matches it when blanks become ?
    // wildcards, two folders, and a separate scratch folder for local files. A failed start is
    // stored rather than asserted, and each test checks it in SetUp.
    static void SetUpTestSuite() {
        root_ = std::make_unique<testkit::TempDir>();
        scratch_ = std::make_unique<testkit::TempDir>();
        root_->write("a.txt", "hello");
        root_->write("NoDot", "1234567");
        root_->write("name with blanks.bin", "abc");
        root_->write("namexwithxblanks.bin", "a longer neighbour");
        fs::create_directories(root_->path() / "101-101");
        fs::create_directories(root_->path() / "empty");
        server_ = std::make_unique<testkit::FtpServer>();
        started_ = server_->start(root_->path());
    }
    static void TearDownTestSuite() {
        // Stops the server before deleting the folders it serves.
        server_->stop();
        server_.reset();
        scratch_.reset();
        root_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(started_) << "the pyftpdlib server did not start (python3-pyftpdlib installed?)";
        // Every test's cFTP reports to that test's own Recorder.
        ftp.setEventSink(&events);
    }

    static std::string address(int port) { return "127.0.0.1:" + std::to_string(port); }
    // Sets the data mode and binary transfers before logging in; machineListing chooses between
    // the server's machinePort and plainPort.
    bool connect(bool passive = false, bool machineListing = true) {
        passive ? ftp.SetModePassive() : ftp.SetModeActive();
        ftp.SetTransferBinary();
        return ftp.OpenConnection(address(machineListing ? server_->machinePort : server_->plainPort), kUser,
                                  kPassword);
    }
    // Paths on the server side and on the local side, so transfers can be checked directly on
    // disk.
    static fs::path serverFile(const std::string& name) { return root_->path() / name; }
    static fs::path localFile(const std::string& name) { return scratch_->path() / name; }

    static std::unique_ptr<testkit::TempDir> root_, scratch_;
    static std::unique_ptr<testkit::FtpServer> server_;
    static bool started_;
    Recorder events;
    cFTP ftp;
};

std::unique_ptr<testkit::TempDir> FtpClientTest::root_, FtpClientTest::scratch_;
std::unique_ptr<testkit::FtpServer> FtpClientTest::server_;
bool FtpClientTest::started_ = false;

// Listings: both data modes, machine listing and LIST.
class FtpListingTest : public FtpClientTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(FtpListingTest, ListsFoldersAndFilesWithWindowsPatterns) {
    // Runs four times, once for each pair of data mode and listing kind.
    const auto [passive, machine] = GetParam();
    ASSERT_TRUE(connect(passive, machine)) << ftp.GetLastErrorMessage();
    ASSERT_TRUE(ftp.SetFTPDirectory("/"));
    EXPECT_EQ(ftp.LastFTPDirectory(), "/");
    EXPECT_EQ(ftp.GetFTPDirectory(), "/");

    // Cleared first so that only this listing's status messages are compared: a first match, a
    // next, then Done.
    events.statuses.clear();
    cDirList* list = ftp.GetDirectoryListing("*.*");
    ASSERT_NE(list, nullptr) << ftp.GetLastErrorMessage();
    // The result points into the client, not to a new object owned by the caller.
    EXPECT_EQ(list, &ftp.Directory());
    EXPECT_EQ(events.statuses,
              (std::vector<std::string>{"FindFirstFile in \"/\"", "FindNextFile in \"/\"", "Done"}));
    // "*.*" takes names without a dot too, as on Windows.
    struct Expected {
        const char* name;
        bool directory;
        std::int32_t size;
    };
    // Folders are checked by kind only, with -1 skipping the size; Normal is expected to be set
    // for files and clear for folders.
    for (const Expected& e : {Expected{"101-101", true, -1}, Expected{"empty", true, -1},
                              Expected{"a.txt", false, 5}, Expected{"NoDot", false, 7},
                              Expected{"name with blanks.bin", false, 3}}) {
        SCOPED_TRACE(e.name);
        const auto* item = list->item(e.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Directory, e.directory);
        EXPECT_EQ(item->Normal, !e.directory);
        if (e.size >= 0) {
            EXPECT_EQ(item->FileSize, e.size);
        }
        EXPECT_GT(item->LastWriteTime, std::chrono::system_clock::from_time_t(1577836800)); // after 2020
    }

    // Our own matching: case-insensitive, * and ?.
    list = ftp.GetDirectoryListing("A?TXT");
    ASSERT_NE(list, nullptr);
    // ? stands for the dot, so A?TXT finds a.txt and nothing longer.
    ASSERT_EQ(list->Count(), 1u);
    EXPECT_EQ(list->item(1)->Filename, "a.txt");
    ftp.CloseConnection();
}

// Test names such as PassiveMlsd or ActiveList are built from the two booleans.
INSTANTIATE_TEST_SUITE_P(Modes, FtpListingTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Passive" : "Active") +
                                    (std::get<1>(info.param) ? "Mlsd" : "List");
                         });

TEST_F(FtpClientTest, EmptyFolderGivesNothingAndRecordsNothing) {
    ASSERT_TRUE(connect());
    ASSERT_TRUE(ftp.SetFTPDirectory("/empty"));
    // The failed change to /missing leaves the client in /empty and stores the server's reply as
    // the last error.
    ASSERT_FALSE(ftp.SetFTPDirectory("/missing"));
    const std::string before = ftp.GetLastErrorMessage();
    EXPECT_TRUE(before.starts_with("550 ")) << before; // the server's own reply
    // An empty folder yields null without overwriting that error and leaves Directory() with no
    // entries.
    EXPECT_EQ(ftp.GetDirectoryListing("*.*"), nullptr);
    EXPECT_EQ(ftp.GetLastErrorMessage(), before);
    EXPECT_EQ(ftp.Directory().Count(), 0u);
    EXPECT_EQ(ftp.LastFTPDirectory(), "/empty");
}

TEST_F(FtpClientTest, FileSizes) {
    ASSERT_TRUE(connect());
    ASSERT_FALSE(ftp.SetFTPDirectory("/missing"));
    const std::string before = ftp.GetLastErrorMessage();
    // A missing file gives -1 and, like an empty listing, leaves the last error untouched.
    EXPECT_EQ(ftp.GetFTPFileSize("absent.bin"), -1);
    EXPECT_EQ(ftp.GetLastErrorMessage(), before);
    EXPECT_EQ(ftp.GetFTPFileSize("a.txt"), 5);
    // Blanks are searched as "?": the neighbour that also matches is not taken.
    EXPECT_EQ(ftp.GetFTPFileSize("name with blanks.bin"), 3);
    // A path into a subfolder that lacks the file also gives -1.
    EXPECT_EQ(ftp.GetFTPFileSize("/101-101/none"), -1);
}

class FtpTransferTest : public FtpClientTest, public ::testing::WithParamInterface<std::tuple<bool, std::size_t>> {};

TEST_P(FtpTransferTest, UploadsAndDownloadsEveryByte) {
    const auto [passive, size] = GetParam();
    ASSERT_TRUE(connect(passive));
    // Each parameter pair gets its own remote name, so runs do not overwrite each other's files.
    const std::string name = "t" + std::to_string(size) + (passive ? "p" : "a") + ".bin";
    const std::string bytes = randomBytes(size, static_cast<unsigned>(size));
    // Blanks around both names must be ignored; the local file itself exists only under the
    // unpadded path.
    std::string local = "  " + scratch_->write("up-" + name, bytes).string() + " ";
    std::string remote = " " + name + "  ";
    bool cancel = false;

    ASSERT_TRUE(ftp.FtpUploadFile(local, remote, cancel)) << ftp.GetLastErrorMessage();
    EXPECT_EQ(remote, name); // trimmed in place
    EXPECT_EQ(events.inits, std::vector<std::string>{name});
    EXPECT_TRUE(testkit::sameBytes(testkit::readFile(serverFile(name)), bytes));
    // One event per full block, then the final one; none for an empty file.
    const std::size_t expectedEvents = size == 0 ? 0 : size / 255 + 1;
    ASSERT_EQ(events.progress.size(), expectedEvents);
    if (size > 0) {
        // The first event reports one full block, or the whole file when it is smaller than a
        // block.
        EXPECT_EQ(events.progress.front().done, size >= 255 ? 255 : static_cast<std::int32_t>(size));
        EXPECT_EQ(events.progress.back().done, static_cast<std::int32_t>(size));
        EXPECT_EQ(events.progress.back().percent, 100.0f);
    }

    events.progress.clear();
    std::string target = localFile("down-" + name).string();
    std::string source = name;
    const bool downloaded = ftp.FtpDownloadFile(target, source, cancel);
    if (size == 0) {
        // Nothing to fetch: no success and no local file.
        EXPECT_FALSE(downloaded);
        EXPECT_FALSE(fs::exists(target));
    } else {
        ASSERT_TRUE(downloaded) << ftp.GetLastErrorMessage();
        EXPECT_TRUE(testkit::sameBytes(testkit::readFile(target), bytes));
        EXPECT_EQ(events.progress.size(), expectedEvents);
        EXPECT_EQ(events.progress.back().done, static_cast<std::int32_t>(size));
    }
}

// Sizes sit around the 255-byte block: empty, one byte short, exactly one block, exactly two, and
// several blocks with a partial tail.
INSTANTIATE_TEST_SUITE_P(Sizes, FtpTransferTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0u, 254u, 255u, 510u, 1000u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Passive" : "Active") +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(FtpClientTest, CancelledUploadLeavesThePartialRemoteFile) {
    ASSERT_TRUE(connect(true));
    std::string local = scratch_->write("cancel-up.bin", randomBytes(1000, 7)).string();
    std::string remote = "cancel-up.bin";
    bool cancel = false;
    events.cancel = &cancel;
    // Cancel is raised at the second progress event, so two blocks, 510 bytes, reach the server
    // before the upload stops.
    events.cancelAt = 2;
    EXPECT_FALSE(ftp.FtpUploadFile(local, remote, cancel));
    EXPECT_EQ(fs::file_size(serverFile(remote)), 510u);
    EXPECT_EQ(events.progress.size(), 2u);
    // The connection is still usable.
    EXPECT_EQ(ftp.GetFTPFileSize(remote), 510);
}

TEST_F(FtpClientTest, CancelledDownloadDeletesTheLocalFile) {
    ASSERT_TRUE(connect());
    root_->write("cancel-down.bin", randomBytes(1000, 8));
    std::string local = localFile("cancel-down.bin").string();
    std::string remote = "cancel-down.bin";
    bool cancel = false;
    events.cancel = &cancel;
    // Raising cancel at the first progress event stops the download after one block, and the
    // partial local file is removed.
    events.cancelAt = 1;
    EXPECT_FALSE(ftp.FtpDownloadFile(local, remote, cancel));
    EXPECT_FALSE(fs::exists(local));
    EXPECT_EQ(events.progress.size(), 1u);

    // A flag already set before the call touches no existing local file.
    scratch_->write("keep.bin", "mine");
    std::string keep = localFile("keep.bin").string();
    std::string missing = "absent.bin";
    // The flag is still true here from the download above.
    EXPECT_FALSE(ftp.FtpDownloadFile(keep, missing, cancel));
    EXPECT_EQ(testkit::readFile(keep), "mine");
    // A size of 1000 shows that the cancelled download left the remote file whole and the
    // connection usable.
    EXPECT_EQ(ftp.GetFTPFileSize(remote), 1000);
}

TEST_F(FtpClientTest, TextModeDownloadKeepsEveryLine) {
    ASSERT_TRUE(connect());
    ftp.SetTransferASCII();
    // The server may turn LF into CR LF on the way: the listed size is then too small.
    root_->write("lines.txt", std::string(300, 'x') + "\n" + std::string(300, 'y') + "\n");
    std::string local = localFile("lines.txt").string();
    std::string remote = "lines.txt";
    bool cancel = false;
    ASSERT_TRUE(ftp.FtpDownloadFile(local, remote, cancel)) << ftp.GetLastErrorMessage();
    std::string text = testkit::readFile(local);
    // Carriage returns are dropped before comparing, so only the content of the two 300-character
    // lines counts; progress must still end at 100 percent despite the size mismatch.
    std::erase(text, '\r');
    EXPECT_EQ(text, std::string(300, 'x') + "\n" + std::string(300, 'y') + "\n");
    EXPECT_EQ(events.progress.back().percent, 100.0f);
}

TEST_F(FtpClientTest, RefusedLoginReportsTheServersText) {
    ftp.SetModePassive();
    EXPECT_FALSE(ftp.OpenConnection(address(server_->machinePort), kUser, "wrong"));
    // With a bad password the server's reply becomes the error text as is, and the client is left
    // without a connection.
    EXPECT_EQ(ftp.GetLastErrorMessage(), "530 Authentication failed.");
    EXPECT_FALSE(ftp.IsActiveConnetion());
    // The status sequence ends with the error after the three stages of opening.
    EXPECT_EQ(events.statuses, (std::vector<std::string>{"Connection inizialize...", "Connection Open...",
                                                         "FTP Connect...", "Error at OpenConnection"}));
}

TEST_F(FtpClientTest, ConnectionFailuresCarryTheirCodes) {
    struct Case {
        std::string server;
        std::string message;
    };
    // The server closes at USER, so the TCP connection succeeds but the login is cut off.
    DroppingServer closed("USER");
    // Each failure kind has its own code and text: a dropped session, a refused port, a port above
    // 65535, and a name in the reserved .invalid domain, which never resolves.
    const Case cases[] = {
        {"127.0.0.1:" + std::to_string(closed.port),
         "OpenConnection error code: 12030 Message: The connection with the server was terminated abnormally"},
        {"127.0.0.1:" + std::to_string(unusedPort()),
         "OpenConnection error code: 12029 Message: A connection with the server could not be established"},
        {"127.0.0.1:99999", "OpenConnection error code: 87 Message: The parameter is incorrect."},
        {"no-such-host.invalid:21",
         "OpenConnection error code: 12007 Message: The server name or address could not be resolved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_FALSE(ftp.OpenConnection(c.server, kUser, kPassword));
        EXPECT_EQ(ftp.GetLastErrorMessage(), c.message);
    }
    // Without a connection every operation fails with an invalid handle.
    EXPECT_FALSE(ftp.DeleteFTPFile("a.txt"));
    EXPECT_EQ(ftp.GetLastErrorMessage(), "DeleteFTPFile error code: 6 Message: The handle is invalid.");
    // With no connection GetFTPFileSize returns -2, distinct from -1 for a missing file, and its
    // error names the listing call.
    EXPECT_EQ(ftp.GetFTPFileSize("a.txt"), -2);
    EXPECT_EQ(ftp.GetLastErrorMessage(), "FtpFindFirstFile error code: 6 Message: The handle is invalid.");
}

TEST_F(FtpClientTest, DroppedConnectionFailsTheNextCalls) {
    // The server closes at CWD, after a successful login.
    DroppingServer server("CWD");
    ASSERT_TRUE(ftp.OpenConnection(address(server.port), kUser, kPassword)) << ftp.GetLastErrorMessage();
    EXPECT_TRUE(ftp.IsActiveConnetion());
    // After the drop, each call fails with the same code and names its own operation;
    // GetFTPDirectory returns an empty string.
    EXPECT_FALSE(ftp.SetFTPDirectory("/x"));
    EXPECT_EQ(ftp.GetLastErrorMessage(),
              "FtpSetCurrentDirectory error code: 12030 Message: The connection with the server was terminated "
              "abnormally");
    EXPECT_EQ(ftp.GetFTPDirectory(), "");
    EXPECT_TRUE(ftp.GetLastErrorMessage().starts_with("FtpGetCurrentDirectory error code: 12030 "));
    ftp.CloseConnection();
    EXPECT_FALSE(ftp.IsActiveConnetion());
}

TEST_F(FtpClientTest, DestroyingTheObjectLogsOut) {
    // A prefix no command starts with keeps the server reading until the client leaves, so
    // commands() holds the whole session.
    DroppingServer server("never");
    {
        cFTP connected;
        ASSERT_TRUE(connected.OpenConnection(address(server.port), kUser, kPassword));
    }
    // Leaving the block destroyed the client, which must have sent QUIT as its last command.
    ASSERT_FALSE(server.commands().empty());
    EXPECT_EQ(server.commands().back(), "QUIT");
}

TEST_F(FtpClientTest, FileAndFolderOperations) {
    ASSERT_TRUE(connect(true));
    const auto local = scratch_->write("simple.bin", randomBytes(70000, 3));
    // 70000 bytes, far more than one block, go up and come back through the whole-file calls and
    // are compared on disk.
    ASSERT_TRUE(ftp.SimpleFTPPutFile(local.string(), "simple.bin")) << ftp.GetLastErrorMessage();
    EXPECT_TRUE(testkit::sameBytes(testkit::readFile(serverFile("simple.bin")), testkit::readFile(local)));
    ASSERT_TRUE(ftp.RenameFTPFile("simple.bin", "renamed.bin"));
    ASSERT_TRUE(ftp.SimpleFTPGetFile(localFile("back.bin").string(), "renamed.bin"));
    EXPECT_TRUE(testkit::sameBytes(testkit::readFile(localFile("back.bin")), testkit::readFile(local)));
    // Creating and removing the folder are checked against the served folder on disk.
    ASSERT_TRUE(ftp.CreateFTPDirectory("made"));
    EXPECT_TRUE(fs::is_directory(serverFile("made")));
    ASSERT_TRUE(ftp.RemoveFTPDirectory("made"));
    ASSERT_TRUE(ftp.DeleteFTPFile("renamed.bin"));
    EXPECT_FALSE(fs::exists(serverFile("renamed.bin")));

    // A failed whole-file download leaves no local file behind.
    EXPECT_FALSE(ftp.SimpleFTPGetFile(localFile("none.bin").string(), "renamed.bin"));
    EXPECT_TRUE(ftp.GetLastErrorMessage().starts_with("550 ")) << ftp.GetLastErrorMessage();
    EXPECT_FALSE(fs::exists(localFile("none.bin")));
    // Deleting the file a second time fails with the server's 550 reply.
    EXPECT_FALSE(ftp.DeleteFTPFile("renamed.bin"));
    EXPECT_TRUE(ftp.GetLastErrorMessage().starts_with("550 "));
}

} // namespace
