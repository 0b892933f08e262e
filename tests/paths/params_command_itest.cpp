// The "tessaro params" command on folder layouts of its own.

#include "testkit/qt_app.h"
#include "testkit/testkit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Result of one run of the built program: its exit status and all of its captured standard output
// and standard error.
struct CommandRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Starts the built tessaro program with "params" put before the given arguments and blocks for up
// to 30 seconds. A run that does not finish records a test failure naming the program, and its
// exit code and output are still returned.
CommandRun runParams(const QStringList& arguments) {
    testkit::ensureQtApp();
    QProcess process;
    process.start(QString::fromStdString(testkit::builtProgram("tessaro").string()), QStringList{"params"} + arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << process.errorString().toStdString() << " " << process.program().toStdString();
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Each test gets its own temporary root. The application folder is root/app, and its parameter
// files are written under app/Params.
class ParamsCommand : public ::testing::Test {
protected:
    testkit::TempDir root;
    QString app() const { return QString::fromStdString((root / "app").string()); }
    std::string param(std::string_view name) const { return (root / "app/Params" / name).string(); }
    void writeParam(std::string_view name, std::string_view text) const {
        root.write("app/Params/" + std::string(name), text);
    }
};

// param_cloud.dat holds text that is not JSON, so the report carries exactly one message naming it
// while the exit status stays 0. The database path written with backslashes comes back joined to
// the app folder with forward slashes, and Dir_Params moves beside the database.
TEST_F(ParamsCommand, JsonReportOfAGoodLayout) {
    writeParam("param_percorsi.dat", R"({"db": ".\\Dati\\base.mdb"})");
    writeParam("param_micro.dat", R"({"ELENCO": [{"MICRO": ["F030", "STM32F030"], "size": "1024"}]})");
    // The heading byte here is plain Windows-1252, yet the section E1 still shows up in
    // Param_Guasti.
    writeParam("param_guasti.dat", "\xA7" "E1\r\nguasto\r\n");
    writeParam("param_cloud.dat", "not json");
    const CommandRun run = runParams({"--app-path", app(), "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(report["App_Path"].toString(), app());
    EXPECT_EQ(report["Percorso_DB"].toString(), app() + "/Dati/base.mdb");
    EXPECT_EQ(report["Dir_Params"].toString(), app() + "/Dati/Params");
    EXPECT_TRUE(report["files"]["param_micro.dat"]["found"].toBool());
    EXPECT_FALSE(report["files"]["param_settaggi.dat"]["found"].toBool());
    EXPECT_EQ(report["Param_Micro"][0]["size"].toDouble(), 1024);
    EXPECT_EQ(report["Param_Micro"][0]["MICRO"].toArray(), (QJsonArray{"F030", "STM32F030"}));
    EXPECT_EQ(report["Param_Guasti"].toArray(), QJsonArray{"E1"});
    EXPECT_TRUE(report["Param_Cloud"].isNull());
    ASSERT_EQ(report["messages"].toArray().size(), 1);
    EXPECT_EQ(report["messages"][0]["text"].toString().toStdString(), "File non valido.\r\n" + param("param_cloud.dat"));
    EXPECT_EQ(report["errore"].toString(), "");
}

// param_settaggi.dat has no MASK_HW, so the program exits with 1. It prints the failure text on
// standard error with CRLF turned into LF, and it still writes its report on standard output.
TEST_F(ParamsCommand, FailedInitialisationExitsOneWithItsMessage) {
    writeParam("param_settaggi.dat", R"({"ENUM_CLIENTE": [], "ENUM_SW": []})");
    const CommandRun run = runParams({"--app-path", app()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(), "File non valido: manca l'elenco \"MASK_HW\".\n" + param("param_settaggi.dat") + "\n");
    EXPECT_TRUE(run.out.contains("Percorso_Settaggi")) << run.out.toStdString();
}

// A missing value after --app-path and an unknown option both end with exit status 2.
TEST_F(ParamsCommand, UsageErrors) {
    EXPECT_EQ(runParams({"--app-path"}).exitCode, 2);
    EXPECT_EQ(runParams({"--verbose"}).exitCode, 2);
}

} // namespace
