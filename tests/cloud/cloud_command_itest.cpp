// tessaro cloud as a production line runs it: parameter files from
// --app-path, the test cloud service and pyftpdlib on loopback.

#include "cloud_service.h"
#include "testkit/loopback_server.h"
#include "testkit/testkit.h"

#include <QProcess>

#include <gtest/gtest.h>


namespace {

// Holds what one child run of tessaro produced: its exit code and the captured text of stdout and
// stderr.
struct Outcome {
    int exitCode;
    std::string out, err;
};

class CloudCommand : public cloudtest::CloudServiceSuite {
protected:
    // The cloud service starts first, then an FTP server whose root holds apps/001/101-101. That
    // directory is the one check-app and register look for when given the id 001-101-101. The
    // start result is kept and asserted in each SetUp.
    static void SetUpTestSuite() {
        CloudServiceSuite::SetUpTestSuite();
        ftpRoot_ = new testkit::TempDir();
        std::filesystem::create_directories(ftpRoot_->path() / "apps" / "001" / "101-101");
        ftp_ = new testkit::FtpServer();
        ftpStarted_ = ftp_->start(ftpRoot_->path());
    }
    // The FTP server is deleted before the directory it serves, and the shared service is torn
    // down last.
    static void TearDownTestSuite() {
        delete ftp_;
        delete ftpRoot_;
        CloudServiceSuite::TearDownTestSuite();
    }
    // Each test gets a fresh param_cloud.dat in its own app directory. Its single entry points
    // dominioftp at the FTP server's plain port on loopback and pathftp at /apps/001.
    void SetUp() override {
        CloudServiceSuite::SetUp();
        ASSERT_TRUE(ftpStarted_);
        app.write("Params/param_cloud.dat",
                  R"({"DOMINI": [{"id": "a", "dominio": "http://cloud.test", "famiglia": "001", "porta": "80",
                    "userlogin": "collaudo", "passwordlogin": "secret", "userftp": "user", "passwordftp": "secret",
                    "dominioftp": "127.0.0.1:)" +
                      std::to_string(ftp_->plainPort) + R"(", "pathftp": "/apps/001", "modeftp": "passive"}]})");
    }
    Outcome runCloud(QStringList arguments) {
        arguments << "--app-path" << QString::fromStdString(app.path().string()) << "--connect-to"
                  << QString::fromStdString("cloud.test:80:127.0.0.1:" + std::to_string(service_->httpPort()))
                  << "--test-url" << "http://cloud.test";
        QProcess process;
        process.start(QString::fromStdString(testkit::builtProgram("tessaro").string()), QStringList{"cloud"} + arguments);
        process.waitForFinished(30000);
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    static testkit::TempDir* ftpRoot_;
    static testkit::FtpServer* ftp_;
    static bool ftpStarted_;
    testkit::TempDir app;
};

testkit::TempDir* CloudCommand::ftpRoot_ = nullptr;
testkit::FtpServer* CloudCommand::ftp_ = nullptr;
bool CloudCommand::ftpStarted_ = false;

// Passwords are printed as *** unless --show-secrets is given, and an unknown domain exits with 1.
// check-app succeeds only for an id whose directory exists on the FTP server.
TEST_F(CloudCommand, AccountAndApplicationCheck) {
    Outcome r = runCloud({"account", "--domain", "http://cloud.test", "--family", "001", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(R"("PORTA":"80")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("passwordLogin":"***")"), std::string::npos) << r.out;
    r = runCloud({"account", "--find-id", "a", "--show-secrets"});
    EXPECT_NE(r.out.find("passwordLogin: secret\n"), std::string::npos) << r.out;
    EXPECT_EQ(runCloud({"account", "--domain", "http://other", "--family", "001"}).exitCode, 1);

    r = runCloud({"check-app", "--id", "001-101-101"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = runCloud({"check-app", "--id", "001-101-102"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("ApplicationID '001-101-102' non trovato."), std::string::npos) << r.err;
}

// The first register creates the device (gia False) and the second finds it (gia true). An
// application missing on FTP fails unless --yes is given. The second delete fails because the
// lookup then replies null.
TEST_F(CloudCommand, RegisterAndDelete) {
    const std::string record = "A1B2C3D4E5F6;28553740494524392521;0123456789abcdef0123;001-101-101;http://cloud.test";
    Outcome r = runCloud({"register", QString::fromStdString(record)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "dominio_censimento: http://cloud.test;001\ndispositivo_gia_censito: False\n"
                     "dispositivo_attivo: True\n");
    r = runCloud({"register", QString::fromStdString(record), "--json"});
    EXPECT_EQ(r.out, R"({"dispositivo_attivo":true,"dispositivo_gia_censito":true,)"
                     R"("dominio_censimento":"http://cloud.test;001","errore":""})" "\n");
    // An application missing on the FTP server: No by default, --yes goes on
    // (to the device registered above).
    const std::string missing = "A1B2C3D4E5F6;28553740494524392521;0123456789abcdef0123;001-101-109;http://cloud.test";
    r = runCloud({"register", QString::fromStdString(missing)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Errore FTP. Operazione annullata"), std::string::npos) << r.err;
    EXPECT_EQ(runCloud({"register", QString::fromStdString(missing), "--yes"}).exitCode, 0);
    EXPECT_EQ(runCloud({"delete", QString::fromStdString(record)}).exitCode, 0);
    r = runCloud({"delete", QString::fromStdString(record)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Reply:null"), std::string::npos) << r.err;

    // A missing record argument exits with 2, apart from the failure code 1.
    EXPECT_EQ(runCloud({"register"}).exitCode, 2);
}

} // namespace
