// tessaro-devsim on a real pseudo-terminal, reached through the Qt serial
// control as a real adapter would be.

#include "devlink/frames.h"
#include "platform/event_pump.h"
#include "platform/qt_serial_port.h"
#include "testkit/devsim_process.h"
#include "testkit/qt_app.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace dl = tessaro::devlink;
namespace platform = tessaro::platform;

namespace {

const std::string kSerial = "ZX98YW76VU54TS32RQ10";

std::string bootFrame(std::vector<std::uint8_t> fields) {
    return dl::Impacchetta_Boot(dl::bootPlainFrame(fields), dl::markersFor(0));
}

// Reads fields 1 to 20 of the unpacked boot reply as the serial, with '?' for a missing field, or
// returns "bad checksum" when the sum fails.
std::string serialOf(const std::string& reply) {
    const std::string unpacked = dl::Spacchetta_Boot(reply, dl::markersFor(0));
    if (!dl::Verifica_Somma_Boot(unpacked)) return "bad checksum";
    std::string serial;
    for (std::size_t k = 1; k <= 20; ++k) serial += static_cast<char>(dl::bootReplyField(unpacked, k).value_or('?'));
    return serial;
}

class DevsimLine : public ::testing::Test {
protected:
    // A Qt application is set up before each test drives the port.
    void SetUp() override { testkit::ensureQtApp(); }

    platform::QtSerialPort port;
    std::string received;

    // The ASSERTs here return only from open(), not from the test, so after a failed open the test
    // runs on and fails at its own checks.
    void open(const std::string& path, const char* settings = "38400,n,8,1") {
        port.setDevicePath(path);
        ASSERT_TRUE(port.setSettings(settings));
        port.setOutBufferSize(3000);
        // A threshold of 1 asks for the callback as soon as any input is waiting; the callback
        // appends all waiting input to received.
        port.setRThreshold(1);
        port.setOnComm([this] { received += port.Input(); });
        port.setPortOpen(true);
        ASSERT_TRUE(port.PortOpen()) << port.lastOpenError().describe();
    }

    // Sends a frame and collects the reply until a stop marker ends a chunk
    // or timeoutMs pass; "" when nothing complete came.
    std::string exchange(const std::string& frame, int timeoutMs = 2000) {
        received.clear();
        port.Output(frame);
        // Unlike the fake-line version, a time-out returns "" even when part of a reply came, so a
        // torn reply never reaches the decoders.
        const bool complete = platform::waitUntil(
            [&] {
                if (received.empty()) return false;
                const auto last = static_cast<std::uint8_t>(received.back());
                // 0x81 and 0x05 are written out here rather than read from markersFor(0); a chunk
                // ending in either byte counts as complete.
                return last == 0x81 || last == 0x05;
            },
            timeoutMs);
        return complete ? std::exchange(received, {}) : std::string();
    }
};

TEST_F(DevsimLine, AnswersBootloaderCommandOneAndACommandFrame) {
    // Starts the program on a pseudo-terminal. path() is empty when the start failed, and in that
    // case the test prints the program's error output.
    testkit::DevsimProcess devsim({"--serial", kSerial, "--reply", "0a0b"});
    ASSERT_FALSE(devsim.path().empty()) << devsim.errorOutput();
    open(devsim.path());
    EXPECT_EQ(serialOf(exchange(bootFrame({1, 2}))), kSerial);
    // --reply 0a0b puts the bytes 0x0a and 0x0b after the first content byte, so {7, 0x31} comes
    // back as {7, 0x0a, 0x0b}.
    const std::string reply = exchange(dl::commandFrame(dl::markersFor(0), 'S', std::vector<std::uint8_t>{7, 0x31}));
    EXPECT_TRUE(testkit::sameBytes(reply, dl::commandFrame(dl::markersFor(0), 'S', std::vector<std::uint8_t>{7, 0x0a, 0x0b})));
}

TEST_F(DevsimLine, SpeedChangeTo115200ThenExchangeAtTheNewSpeed) {
    testkit::DevsimProcess devsim({"--serial", kSerial});
    ASSERT_FALSE(devsim.path().empty()) << devsim.errorOutput();
    open(devsim.path());
    // The speed-change reply still comes back at 38400. The short 300 ms wait that follows expects
    // nothing, because the device has already switched speed.
    const std::string unpacked = dl::Spacchetta_Boot(exchange(bootFrame({16, 5})), dl::markersFor(0));
    ASSERT_TRUE(dl::Verifica_Somma_Boot(unpacked));
    EXPECT_EQ(dl::bootReplyField(unpacked, 1), 1);

    // Still at 38400: the device no longer understands us.
    EXPECT_EQ(exchange(bootFrame({1, 2}), 300), "");

    // The port is closed and reopened at 115200, and Settings() must read the new speed back.
    port.setPortOpen(false);
    open(devsim.path(), "115200,n,8,1");
    EXPECT_EQ(port.Settings(), "115200,n,8,1");
    EXPECT_EQ(serialOf(exchange(bootFrame({1, 2}))), kSerial);
}

TEST_F(DevsimLine, HangUpMidExchangeClosesThePortWithoutHanging) {
    // Through a link that the program removes when it ends: the pty number
    // itself may be reused at once by a program running in parallel.
    testkit::TempDir dir;
    const std::string link = (dir / "adapter").string();
    // With --hang-up-after 1, the first frame is answered and the line drops before the second
    // frame is answered.
    testkit::DevsimProcess devsim({"--serial", kSerial, "--hang-up-after", "1", "--link", link});
    ASSERT_FALSE(devsim.path().empty()) << devsim.errorOutput();
    open(link);
    EXPECT_EQ(serialOf(exchange(bootFrame({1, 2}))), kSerial);

    const auto start = platform::tickMs();
    EXPECT_EQ(exchange(bootFrame({1, 2}), 1000), "");
    // 1500 ms leaves 500 ms of slack over the 1000 ms time-out.
    EXPECT_LT(platform::tickMs() - start, 1500) << "the wait must end by its time-out";
    EXPECT_TRUE(platform::waitUntil([&] { return !port.PortOpen(); }, 1000));
    // The port notices the hang-up by itself and reports it as Unplugged; the program must then
    // exit with 0 within 5 s.
    EXPECT_EQ(port.lastOpenError().kind, platform::PortError::Kind::Unplugged);
    EXPECT_EQ(devsim.waitForExit(5000), 0);

    port.Output(bootFrame({1, 2})); // ignored on a closed port
    port.setPortOpen(true);
    EXPECT_FALSE(port.PortOpen());
    // Reopening fails as NoSuchDevice once the link is gone.
    EXPECT_EQ(port.lastOpenError().kind, platform::PortError::Kind::NoSuchDevice) << port.lastOpenError().describe();
}

TEST_F(DevsimLine, MissingPortFailsQuietlyWithTheReason) {
    // For a path that does not exist, setPortOpen(true) fails without throwing, and describe()
    // gives the path followed by the system's error text.
    port.setDevicePath("/dev/tessaro-no-such-port");
    port.setPortOpen(true);
    EXPECT_FALSE(port.PortOpen());
    const auto error = port.lastOpenError();
    EXPECT_EQ(error.kind, platform::PortError::Kind::NoSuchDevice);
    EXPECT_EQ(error.describe(), "/dev/tessaro-no-such-port: No such file or directory");
}

} // namespace

namespace {

TEST(DevsimProgram, HelpListsTheOptionsAndBadArgumentsAreUsageErrors) {
    testkit::ensureQtApp();
    // Runs the built program on its own, outside any DevsimProcess, to check its exit codes.
    const QString program = QString::fromStdString(testkit::builtProgram("tessaro-devsim").string());
    QProcess help;
    help.start(program, {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const std::string text = help.readAllStandardOutput().toStdString();
    // Every option used by the tests must appear in the help text.
    for (const char* option : {"--serial", "--protocol", "--baud", "--reply", "--drop-reply", "--corrupt-reply",
                               "--delay-ms", "--hang-up-after", "--tty", "--link"})
        EXPECT_NE(text.find(option), std::string::npos) << option;

    // Each bad command line must exit with 2. The cases are a serial shorter than the 20
    // characters used elsewhere, reply data that is not hexadecimal, a protocol other than 0 or 1,
    // an unknown option, and an option without its value.
    for (const QStringList& bad : {QStringList{"--serial", "TOO-SHORT"}, QStringList{"--reply", "0g"},
                                   QStringList{"--protocol", "2"}, QStringList{"--bogus"}, QStringList{"--drop-reply"}}) {
        QProcess p;
        p.start(program, bad);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << bad.join(' ').toStdString();
    }
}

} // namespace
