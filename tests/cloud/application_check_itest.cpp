// The application check against pyftpdlib on loopback.

#include "cloud/application_check.h"

#include "testkit/loopback_server.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using tessaro::cFTP;
using tessaro::cloud::Verifica_ApplicationID_Ftp;

// One FTP server and one temporary tree serve the whole suite: apps/001 holds the folder 101-101
// and a file 101-102, and empty/001 holds nothing. Each test gets a new fixture, so ftp starts
// null and errore starts as "stale".
class ApplicationCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new testkit::TempDir();
        std::filesystem::create_directories(root_->path() / "apps" / "001" / "101-101");
        std::filesystem::create_directories(root_->path() / "empty" / "001");
        root_->write("apps/001/101-102", "a file, not a folder");
        server_ = new testkit::FtpServer();
        started_ = server_->start(root_->path());
    }
    static void TearDownTestSuite() {
        delete server_;
        delete root_;
    }
    // If the server did not start, each test fails here instead of running against nothing.
    void SetUp() override { ASSERT_TRUE(started_) << "pyftpdlib did not start"; }

    bool check(const std::string& path, const std::string& id, const std::string& mode = "passive",
               const std::string& password = testkit::FtpServer::kPassword) {
        // ftp and errore are members so that tests can inspect what the check left in them; the
        // default password is the server's own.
        return Verifica_ApplicationID_Ftp(ftp, server(), testkit::FtpServer::kUser, password, path, mode, id, errore);
    }
    static std::string server() { return "127.0.0.1:" + std::to_string(server_->plainPort); }

    static testkit::TempDir* root_;
    static testkit::FtpServer* server_;
    static bool started_;
    std::unique_ptr<cFTP> ftp;
    // A non-empty start shows that a successful check writes the empty string instead of leaving
    // errore untouched.
    std::string errore = "stale";
};

testkit::TempDir* ApplicationCheckTest::root_ = nullptr;
testkit::FtpServer* ApplicationCheckTest::server_ = nullptr;
bool ApplicationCheckTest::started_ = false;

TEST_F(ApplicationCheckTest, FindsThePublishedApplicationFolder) {
    EXPECT_TRUE(check("/apps/001", "001-101-101")) << errore;
    EXPECT_EQ(errore, "");
    // The check created the cFTP object itself, in the mode it was given.
    ASSERT_NE(ftp, nullptr);
    EXPECT_EQ(ftp->connectionFlags(), cFTP::kModePassive);
    EXPECT_EQ(ftp->transferType(), cFTP::kTransferBinary);
    EXPECT_FALSE(ftp->IsActiveConnetion());
    // The object keeps the mode it was created with.
    EXPECT_TRUE(check("/apps/001", "001-101-101", "active")) << errore;
    EXPECT_EQ(ftp->connectionFlags(), cFTP::kModePassive);
}

TEST_F(ApplicationCheckTest, ActiveModeOnlyWhenSaidExactly) {
    EXPECT_TRUE(check("/apps/001", "001-101-101", "active")) << errore;
    // A fresh fixture has no ftp yet, so this call creates it and "active" takes effect.
    EXPECT_EQ(ftp->connectionFlags(), cFTP::kModeActive);
}

TEST_F(ApplicationCheckTest, Failures) {
    const std::string where = server();
    struct Case {
        std::string path, id, errore;
    };
    // The cases share one ftp and one errore, so each exact expected message also shows that the
    // previous message was overwritten.
    for (const Case& c : {
             // Cases: an empty id, an id whose first group is not 001, ids with two and four
             // groups, a missing folder, a file named like the folder, and a folder with no
             // subfolders, whose message adds a hint about the access mode.
             Case{"/apps/001", "", "ApplicationID vuoto"},
             Case{"/apps/001", "002-101-101", "ApplicationID '002-101-101' non corriponde con '/apps/001'"},
             Case{"/apps/001", "001-101", "ApplicationID '001-101' non corretto"},
             Case{"/apps/001", "001-101-101-1", "ApplicationID '001-101-101-1' non corretto"},
             Case{"/none/001", "001-101-101", "Errore FTP lettura '/none/001'"},
             // A file named like the folder does not count.
             Case{"/apps/001", "001-101-102",
                  "ApplicationID '001-101-102' non trovato.\r\nSi e' cercato '" + where + "/apps/001/101-102'"},
             Case{"/empty/001", "001-101-101",
                  "ApplicationID '001-101-101' non trovato.\r\nSi e' cercato '" + where +
                      "/empty/001/101-101'\r\nElenco cartelle FTP vuoto. Verificare MODO accesso FTP 'active' o "
                      "'passive'"},
         }) {
        EXPECT_FALSE(check(c.path, c.id)) << c.id;
        EXPECT_EQ(errore, c.errore);
    }
    // With the wrong password the check fails at connection, and the message names only the
    // server.
    EXPECT_FALSE(check("/apps/001", "001-101-101", "passive", "wrong"));
    EXPECT_EQ(errore, "Connessione FTP fallita a '" + where + "'");
}

} // namespace
