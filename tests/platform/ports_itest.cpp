// tessaro ports, with a COM number pointed at a simulated device.

#include "testkit/devsim_process.h"
#include "testkit/qt_app.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Exit status and standard output of one run of the built program.
struct PortsRun {
    int exitCode;
    std::string out;
};

// Runs the built tessaro program's ports subcommand with TESSARO_COM3 set to the given device in
// an otherwise inherited environment, waiting up to 30 seconds for it to finish.
PortsRun tessaroPorts(const QStringList& args, const QString& com3) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TESSARO_COM3", com3);
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(testkit::builtProgram("tessaro").string()), QStringList{"ports"} + args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput().toStdString()};
}

TEST(TessaroPorts, ShowsWhatEachComNumberMeans) {
    testkit::ensureQtApp();
    testkit::DevsimProcess devsim;
    ASSERT_FALSE(devsim.path().empty());
    const QString pty = QString::fromStdString(devsim.path());

    const PortsRun text = tessaroPorts({}, pty);
    EXPECT_EQ(text.exitCode, 0);
    // COM3 must show the simulated device, the variable it came from and that it exists; COM20 is
    // expected at /dev/ttyUSB19 when no variable overrides it.
    EXPECT_NE(text.out.find("COM3   " + devsim.path() + "  (TESSARO_COM3, present)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("COM20  /dev/ttyUSB19"), std::string::npos) << text.out;

    const PortsRun json = tessaroPorts({"--json"}, pty);
    EXPECT_EQ(json.exitCode, 0);
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    const QJsonArray com = root["comPorts"].toArray();
    // The JSON lists twenty COM entries in order, so index 2 is the COM3 entry carrying the
    // override.
    ASSERT_EQ(com.size(), 20);
    EXPECT_EQ(com[2].toObject()["device"].toString(), pty);
    EXPECT_EQ(com[2].toObject()["source"].toString(), "TESSARO_COM3");
    EXPECT_TRUE(com[2].toObject()["present"].toBool());
    EXPECT_TRUE(root["presentPorts"].isArray());

    // An unknown option is expected to end the program with exit code 2.
    EXPECT_EQ(tessaroPorts({"--bogus"}, pty).exitCode, 2);
}

} // namespace
