// tessaro json FILE as service staff run it.

#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
    int exitCode;
    std::string output;
};

// Runs the program with its arguments, standard error discarded.
ProgramRun runTessaroJson(const std::string& arguments) {
    const std::string command = "'" + testkit::builtProgram("tessaro").string() + "' json " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(TessaroJson, GoodFilePrintsTreeAndExitsZero) {
    testkit::TempDir dir;
    const auto file = dir.write("param_micro.dat", "// micro\r\n{ELENCO: [{\"MICRO\": ['a'], size: 256, f: 1.0}]}\r\n");
    const ProgramRun run = runTessaroJson("'" + file.string() + "'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output,
              "{\n  \"ELENCO\": [\n    {\n      \"MICRO\": [\n        \"a\"\n      ],\n"
              "      \"size\": 256,\n      \"f\": 1.0\n    }\n  ]\n}\n");
}

TEST(TessaroJson, FaultyFilePrintsErrorTextAndExitsOne) {
    testkit::TempDir dir;
    const auto file = dir.write("bad.dat", "{\"a\": 1, \"a\": \"caff\xE8\"}");   // Windows-1252 text
    const ProgramRun run = runTessaroJson("'" + file.string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output,
              "{\n  \"a\": 1\n}\nThis key is already associated with an element of this collection: a\r\n");
}

TEST(TessaroJson, MissingFileAndUsage) {
    testkit::TempDir dir;
    EXPECT_EQ(runTessaroJson("'" + (dir / "absent.dat").string() + "'").exitCode, 1);
    EXPECT_EQ(runTessaroJson("").exitCode, 2);
    EXPECT_EQ(runTessaroJson("a b").exitCode, 2);
}

} // namespace
