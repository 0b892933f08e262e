// tessaro info, convert and unpack on real files, as a production script runs them.

#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace {

// Exit status plus the two output streams of one tessaro run, standard output first.
struct Run {
    int exitCode;
    std::string out, err;
};

// Wraps s in single quotes for the shell; each embedded quote closes the quote, adds an escaped
// quote and reopens, so it's becomes 'it'\''s' and reaches the program as one unchanged argument.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the built tessaro with the arguments; standard error goes through a file.
Run runTessaro(const std::vector<std::string>& arguments) {
    // errDir lives until the return statement, so the redirected error file is read before the
    // directory is removed.
    testkit::TempDir errDir;
    std::string command = quoted(testkit::builtProgram("tessaro").string());
    for (const auto& a : arguments) command += " " + quoted(a);
    // The shell sends standard error into errDir/err, keeping it apart from the output that
    // runCommand returns.
    command += " 2>" + quoted((errDir / "err").string());
    const testkit::ProgramRun run = testkit::runCommand(command);
    return {run.exitCode, run.output, testkit::readFile(errDir / "err")};
}

// One Intel HEX data record of four bytes, 01 02 03 04, at address 0, then the end-of-file record;
// the checksum F2 is the two's complement of 04+00+00+00+01+02+03+04 = 0x0E.
const std::string kHex = ":0400000001020304F2\r\n:00000001FF\r\n";

TEST(ImageCli, HexToBcsAndInfo) {
    testkit::TempDir dir;
    const auto hex = dir.write("prog_07.hex", kHex).string();
    auto run = runTessaro({"info", hex, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Addresses 0 to 3 and a file size of 4 follow from the single four-byte record.
    EXPECT_NE(run.out.find("\"FROM_Address\": 0, \"TO_Address\": 3"), std::string::npos) << run.out;
    // 000E here and check_flash 14 below are the same value, 0x0E, once as hex text and once in
    // decimal.
    EXPECT_NE(run.out.find("\"checksum_cod_bcs_hex_string\": \"000E\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"dimens_file\": 4"), std::string::npos) << run.out;

    // The comment holds a non-ASCII letter, so the round trip through the .bcs file checks that
    // its bytes come back unchanged.
    run = runTessaro({"convert", "bcs", hex, "--micro", "PIC18", "--board", "S1", "--version", "2.0",
                                      "--comment", "però"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // With no output path given, convert bcs writes next to the input with the .bcs extension and
    // prints that path.
    EXPECT_EQ(run.out, (dir / "prog_07.bcs").string() + "\n");
    run = runTessaro({"info", (dir / "prog_07.bcs").string(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"TipoMicro\": \"PIC18\", \"TipoScheda\": \"S1\", \"VersioneSw\": \"2.0\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"Commenti\": \"però\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"check_flash\": 14"), std::string::npos) << run.out;

    // Without the other options the run must end with exit code 2, distinct from the 1 that the
    // failing conversions in the next test give.
    run = runTessaro({"convert", "bcs", hex, "--micro", "PIC18"});
    EXPECT_EQ(run.exitCode, 2);
}

TEST(ImageCli, BcsxRoundTripAndUnpack) {
    testkit::TempDir dir;
    const auto hex = dir.write("fw.hex", kHex).string();
    const auto out = (dir / "fw.bcsx").string();
    auto run = runTessaro({"convert", "bcsx", hex, out, "--page", "4", "--compress", "--fw-version",
                                           "1.2.3", "--boot-type", "7", "--comment", "c"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err; // no progress when not on a terminal
    run = runTessaro({"info", out, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Major 1 and Revision 3 come from --fw-version 1.2.3, and four bytes with --page 4 fill
    // exactly one page.
    for (const char* field : {"\"result\": 1", "\"Boot_Type\": 7", "\"Major\": 1", "\"Revision\": 3", "\"Pages\": 1",
                              "\"CRC16_Data\": 11169", "\"eXtend_file\": true", "\"Commento\": \"c\""})
        EXPECT_NE(run.out.find(field), std::string::npos) << field << " in " << run.out;

    run = runTessaro({"unpack", out, (dir / "fw.img").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testkit::readFile(dir / "fw.img"), std::string("\x01\x02\x03\x04"));

    std::string damaged = testkit::readFile(out);
    // Flipping the lowest bit of the last byte breaks the data CRC, so unpack must print result
    // -2, exit with 1 and create no output file.
    damaged.back() ^= 1;
    dir.write("bad.bcsx", damaged);
    run = runTessaro({"unpack", (dir / "bad.bcsx").string(), (dir / "bad.img").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "result -2\n");
    // rfind with position 0 can only match at the start, so this checks that standard error begins
    // with the message.
    EXPECT_EQ(run.err.rfind("CRC16_Dati_aes128 (errore) ", 0), 0u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.img"));

    // A page size of 0 is rejected with 1, while page text that is not a number gives 2.
    run = runTessaro({"convert", "bcsx", hex, out, "--page", "0"});
    EXPECT_EQ(run.exitCode, 1);
    run = runTessaro({"convert", "bcsx", hex, out, "--page", "x"});
    EXPECT_EQ(run.exitCode, 2);
}

TEST(ImageCli, Bootx) {
    testkit::TempDir dir;
    const auto a = dir.write("a.bin", "AAA").string();
    const auto out = (dir / "all.bootx").string();
    auto run = runTessaro({"convert", "bootx", out, a, a, "--boot-type", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Two copies of the three-byte file give an expected size of 33 bytes, the sum of the fixed
    // parts listed.
    EXPECT_EQ(testkit::readFile(out).size(), 1 + 5 + 4 + 13 + 6 + 4u);
    // A missing input file makes the conversion fail with code 1.
    run = runTessaro({"convert", "bootx", out, (dir / "missing").string()});
    EXPECT_EQ(run.exitCode, 1);
}

} // namespace
