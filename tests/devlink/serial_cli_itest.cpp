/*
 * Runs the built tessaro program as a child process with serial decode arguments and checks its
 * exit code, standard output and standard error. The helper tessaro() starts the program, waits up
 * to 20 seconds and returns all three results together, so each test can compare whole texts
 * exactly. In these tests exit code 0 goes with a decoded number, 1 with a number refused for its
 * length, its check digits or the allowed-model list, and 2 with a command line that is not
 * accepted.
 */
#include "testkit/testkit.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

CliRun tessaro(const QStringList& args) {
    QProcess p;
    // Starts the program built by the test kit, not one found on the search path.
    p.start(QString::fromStdString(testkit::builtProgram("tessaro").string()), args);
    p.waitForFinished(20000);
    return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

TEST(SerialCli, DecodesAValidNumber) {
    const CliRun r = tessaro({"serial", "decode", "48553778454531392528"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Boot date:          15/03/24\n"
              "Progressive number: 000123\n"
              "Model code:         210033\n");
    // The JSON form is checked only for the model field, found by substring search rather than by
    // parsing the output.
    const CliRun j = tessaro({"serial", "decode", "48553778454531392528", "--json"});
    EXPECT_EQ(j.exitCode, 0);
    EXPECT_NE(j.out.find("\"Scheda_Modello\": \"210033\""), std::string::npos) << j.out;
}

TEST(SerialCli, FailuresGiveTheirMessages) {
    struct Case {
        QStringList args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"serial", "decode", "4855377845453139252"}, 1, "Lunghezza serial number non valida\n"},
        {{"serial", "decode", "485537784545313925280"}, 1, "Lunghezza serial number non valida\n"},
        {{"serial", "decode", "48553778454531392529"}, 1, "Verifica serial number fallita\n"},
        {{"serial", "decode", "48553778454531392528", "--allow", "999999,01/01/2020"},
         1,
         "Verifica serial number fallita\r\n-R:\"210033\"\r\n-W:\"999999\"\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = tessaro(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, c.err);
    }
    // A missing number, an unknown subcommand and an unknown option all end with 2, which keeps
    // them apart from decode failures.
    EXPECT_EQ(tessaro({"serial", "decode"}).exitCode, 2);
    EXPECT_EQ(tessaro({"serial", "encode", "1"}).exitCode, 2);
    EXPECT_EQ(tessaro({"serial", "decode", "1", "--bogus"}).exitCode, 2);
}

} // namespace
