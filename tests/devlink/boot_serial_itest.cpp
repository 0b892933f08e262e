// tessaro boot serial and tessaro device version end to end, against
// tessaro-devsim on a pseudo-terminal.

#include "testkit/devsim_process.h"
#include "testkit/qt_app.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::ProgramRun;

// Boot date 15/03/24, progressive 000123, model 210033.
const std::string kSerial = "48553778454531392528";

// Standard output only, or both streams with both.
ProgramRun tessaro(const std::string& arguments, bool withErrors = false) {
    // Without withErrors the error stream goes to /dev/null, so output holds only what the command
    // writes to standard output.
    return testkit::runCommand("'" + testkit::builtProgram("tessaro").string() + "' " + arguments +
                               (withErrors ? " 2>&1" : " 2>/dev/null"));
}

// Starts with a space so it can be appended straight after the subcommand text.
std::string port(const testkit::DevsimProcess& devsim) { return " --port '" + devsim.path() + "'"; }

class DeviceCli : public ::testing::Test {
protected:
    void SetUp() override { testkit::ensureQtApp(); }
};

TEST_F(DeviceCli, BootSerialReadsAndDecodes) {
    testkit::DevsimProcess devsim({"--serial", kSerial});
    ASSERT_FALSE(devsim.path().empty()) << devsim.errorOutput();
    const ProgramRun run = tessaro("boot serial" + port(devsim));
    EXPECT_EQ(run.exitCode, 0);
    // The comparison is exact, so each label's column padding and every trailing newline are part
    // of the expected output.
    EXPECT_EQ(run.output,
              "Serial number:      " + kSerial + "\n"
              "Boot date:          15/03/24\n"
              "Progressive number: 000123\n"
              "Model code:         210033\n");
}

// The device runs its application firmware: it is restarted into its
// bootloader, which then switches to 115200 baud.
TEST_F(DeviceCli, BootSerialWithRestartAndSpeedChange) {
    testkit::DevsimProcess devsim({"--serial", kSerial, "--application"});
    ASSERT_FALSE(devsim.path().empty()) << devsim.errorOutput();
    // The error stream is merged here because the restart and speed-change progress lines are
    // checked along with the JSON result.
    const ProgramRun run = tessaro("boot serial --json --speed 115200 --restart 3,1,3" + port(devsim), true);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Each progress line only has to appear somewhere in the output, in any order; the waits of 3
    // and then 1 seconds follow the values given to --restart.
    for (const char* line : {"In link: Riavvio dispositivo\n", "In link close: Riavvio eseguito. attesa 3 sec...\n",
                             "In link close: Riavvio eseguito. attesa 1 sec...\n", "In link: Cambio velocita a 115200...\n",
                             "SN...\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    EXPECT_NE(run.output.find("{\"SerialNumber\": \"" + kSerial +
                              "\", \"decoded\": true, \"Scheda_data_boot\": \"15/03/24\", \"Scheda_Numero_prog\": "
                              "\"000123\", \"Scheda_Modello\": \"210033\"}\n"),
              std::string::npos)
        << run.output;
}

TEST_F(DeviceCli, BootSerialFailures) {
    // Family 0 has no device kind to restart: no reset goes out, and the
    // retry a second later fails the same way.
    testkit::DevsimProcess devsim({"--serial", kSerial, "--application"});
    ASSERT_FALSE(devsim.path().empty()) << devsim.errorOutput();
    // With --quiet only the refusal message is left in the merged output, and the run still exits
    // with 1.
    const ProgramRun refused = tessaro("boot serial --quiet --restart 0" + port(devsim), true);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.output, "Riavvio software non eseguito. Procedere manualmente.\n");

    // The remaining runs are usage errors and exit with 2: no port, an unsupported speed, four
    // restart values, and marker set 2.
    EXPECT_EQ(tessaro("boot serial").exitCode, 2);
    EXPECT_EQ(tessaro("boot serial --port 5 --speed 1234").exitCode, 2);
    EXPECT_EQ(tessaro("boot serial --port 5 --restart 1,2,3,4").exitCode, 2);
    EXPECT_EQ(tessaro("boot serial --port 5 --markers 2").exitCode, 2);
}

TEST_F(DeviceCli, DeviceVersionWithTrace) {
    testkit::DevsimProcess devsim(
        {"--serial", kSerial, "--identity", "22,33", "--firmware", "2.10", "--firmware-date", "5/3/24"});
    ASSERT_FALSE(devsim.path().empty()) << devsim.errorOutput();
    const ProgramRun run = tessaro("device version --kind SENSORE_LUT --address 1" + port(devsim));
    EXPECT_EQ(run.exitCode, 0);
    // Firmware 2.10 prints as 210, the date 5/3/24 is padded to 05/03/24, and the identity given
    // as 22,33 prints as MSB and LSB in hex.
    EXPECT_EQ(run.output,
              "Model:              MOD-26 VERT.\n"
              "Identity:           MSB 0x22, LSB 0x33\n"
              "Firmware:           210\n"
              "Firmware date:      05/03/24\n"
              "Serial number:      " + kSerial + "\n"
              "Graphics expected:  00\n"
              "Graphics read:      00\n");
    // The short kind L reaches the same simulated device, and --debug adds each raw frame to the
    // merged output as a Tx or Rx line.
    const ProgramRun traced = tessaro("device version --kind L --address 1 --debug" + port(devsim), true);
    EXPECT_EQ(traced.exitCode, 0);
    // The reply line must follow the transmitted frame directly for the substring to be found.
    EXPECT_NE(traced.output.find("Tx: EL010d88\nRx: EL01332202"), std::string::npos) << traced.output;
}

TEST_F(DeviceCli, DeviceVersionFailures) {
    // The first reply is dropped, so the version query gets no answer at all.
    testkit::DevsimProcess devsim({"--serial", kSerial, "--drop-reply", "1"});
    ASSERT_FALSE(devsim.path().empty()) << devsim.errorOutput();
    const ProgramRun silent = tessaro("device version --kind L --address 1" + port(devsim), true);
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_EQ(silent.output, "the device did not answer the version query\n");
    // Each of these is a usage error with exit code 2: an unknown kind, an address above 255, a
    // missing address, and the bare device command.
    EXPECT_EQ(tessaro("device version --kind X --address 1 --port 5").exitCode, 2);
    EXPECT_EQ(tessaro("device version --kind L --address 256 --port 5").exitCode, 2);
    EXPECT_EQ(tessaro("device version --kind L --port 5").exitCode, 2);
    EXPECT_EQ(tessaro("device").exitCode, 2);
}

} // namespace
