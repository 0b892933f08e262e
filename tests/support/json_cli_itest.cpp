// tessaro json FILE as service staff run it.

#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::ProgramRun;

// Runs the program with its arguments, standard error discarded.
ProgramRun runTessaroJson(const std::string& arguments) {
    // The program path is single-quoted so a path with blanks stays one word. The arguments go to
    // the shell as written, so a test can pass none, one or several words. Standard error is
    // dropped, so run.output holds only standard output.
    return testkit::runCommand("'" + testkit::builtProgram("tessaro").string() + "' json " + arguments + " 2>/dev/null");
}

TEST(TessaroJson, GoodFilePrintsTreeAndExitsZero) {
    testkit::TempDir dir;
    // The file mixes a line comment, CRLF line ends, unquoted keys and a single-quoted string. The
    // program prints the indented tree with double quotes throughout.
    const auto file = dir.write("param_micro.dat", "// micro\r\n{ELENCO: [{\"MICRO\": ['a'], size: 256, f: 1.0}]}\r\n");
    const ProgramRun run = runTessaroJson("'" + file.string() + "'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output,
              "{\n  \"ELENCO\": [\n    {\n      \"MICRO\": [\n        \"a\"\n      ],\n"
              "      \"size\": 256,\n      \"f\": 1.0\n    }\n  ]\n}\n");
}

TEST(TessaroJson, FaultyFilePrintsErrorTextAndExitsOne) {
    testkit::TempDir dir;
    // On a duplicate key the tree built so far is printed first, then the error text with its CRLF
    // end, and the exit code is 1.
    const auto file = dir.write("bad.dat", "{\"a\": 1, \"a\": \"caff\xE8\"}");   // Windows-1252 text
    const ProgramRun run = runTessaroJson("'" + file.string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output,
              "{\n  \"a\": 1\n}\nThis key is already associated with an element of this collection: a\r\n");
}

TEST(TessaroJson, MissingFileAndUsage) {
    testkit::TempDir dir;
    // A missing file gives exit code 1. No argument, or two arguments, is a usage error with exit
    // code 2.
    EXPECT_EQ(runTessaroJson("'" + (dir / "absent.dat").string() + "'").exitCode, 1);
    EXPECT_EQ(runTessaroJson("").exitCode, 2);
    EXPECT_EQ(runTessaroJson("a b").exitCode, 2);
}

} // namespace
