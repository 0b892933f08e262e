// The device model driven in-process through the fake serial control, on a
// fake clock: what a transport test will see.

#include "devlink/frames.h"
#include "devsim/device_model.h"
#include "devsim/fake_line.h"
#include "platform/event_pump.h"
#include "platform/fakes/fake_clock.h"
#include "platform/fakes/fake_serial_port.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace dl = tessaro::devlink;
namespace ds = tessaro::devsim;
namespace pf = tessaro::platform::fakes;

namespace {

// Wraps the plain fields with Impacchetta_Boot in the markers of protocol. In these tests {1, 2}
// is the serial-number request and {16, 5} is the speed change.
std::string bootFrame(std::vector<std::uint8_t> fields, std::int16_t protocol = 0) {
    return dl::Impacchetta_Boot(dl::bootPlainFrame(fields), dl::markersFor(protocol));
}

const std::string kSerial = "AB12CD34EF56GH78IJ90";

class ModelOnFakeLine : public ::testing::Test {
protected:
    // Declared before use, so the fake clock exists when ScopedClock installs it and outlives that
    // installation. Because of this, waitUntil below runs on fake time.
    pf::FakeClock clock{0};
    tessaro::platform::ScopedClock use{clock};
    pf::FakeSerialPort port;
    std::unique_ptr<ds::DeviceModel> model;
    // Holds references to model and port, and is declared after both so it is destroyed first.
    std::unique_ptr<ds::FakeLineDevice> wire;
    std::string received;

    void start(ds::DeviceOptions options = {}) {
        options.serialNumber = kSerial;
        // The old wire is dropped before the model is replaced, since it refers to the model that
        // the next line destroys.
        wire.reset();
        model = std::make_unique<ds::DeviceModel>(options);
        wire = std::make_unique<ds::FakeLineDevice>(*model, port);
        port.setSettings("38400,n,8,1");
        // A threshold of 1 asks for the callback whenever input is waiting; the callback appends
        // that input to received.
        port.setRThreshold(1);
        port.setOnComm([this] { received += port.Input(); });
        port.setPortOpen(true);
    }

    // Sends a frame and collects what arrives within 2 s of fake time.
    std::string exchange(const std::string& frame) {
        received.clear();
        port.Output(frame);
        // The wait is done once at least two bytes have come and the last one is a stop marker. On
        // time-out, whatever arrived is still returned, so a partial reply shows up as it is.
        tessaro::platform::waitUntil([&] { return received.size() > 1 && isStop(received.back()); }, 2000);
        return std::exchange(received, {});
    }

    bool isStop(char c) const {
        // Uses the model's own marker set, so it is only valid after start().
        const auto m = dl::markersFor(model->options().protocol);
        const auto b = static_cast<std::uint8_t>(c);
        return b == m.bootStop || b == m.bcsStop;
    }
};

// Unpacks the reply, checks the sum, and reads fields 1 to 20 as characters, with '?' for a
// missing field; "bad checksum" flags a failed sum.
std::string serialFromReply(const std::string& wire, std::int16_t protocol) {
    const std::string unpacked = dl::Spacchetta_Boot(wire, dl::markersFor(protocol));
    if (!dl::Verifica_Somma_Boot(unpacked)) return "bad checksum";
    std::string serial;
    for (std::size_t k = 1; k <= 20; ++k) serial += static_cast<char>(dl::bootReplyField(unpacked, k).value_or('?'));
    return serial;
}

TEST_F(ModelOnFakeLine, BootloaderCommandOneReturnsTheSerialNumberOnBothMarkerSets) {
    for (std::int16_t protocol : {0, 1}) {
        ds::DeviceOptions o;
        o.protocol = protocol;
        // Each pass restarts the model with its marker set. The cross-set frame afterwards costs
        // the whole 2 s time-out of fake time, since nothing arrives.
        start(o);
        const std::string reply = exchange(bootFrame({1, 2}, protocol));
        ASSERT_EQ(reply.size(), 46u) << protocol;
        EXPECT_EQ(static_cast<std::uint8_t>(reply.front()), dl::markersFor(protocol).bootStart);
        EXPECT_EQ(serialFromReply(reply, protocol), kSerial);
        // A frame of the other marker set is not for this device.
        EXPECT_EQ(exchange(bootFrame({1, 2}, protocol == 0 ? 1 : 0)), "");
    }
}

TEST_F(ModelOnFakeLine, CommandFramesGetTheConfiguredReply) {
    ds::DeviceOptions o;
    // The reply keeps the first content byte and puts the configured data after it: {0x05, 0x31}
    // comes back as {0x05, 0x12, 0xAB}.
    o.commandReplyData = {0x12, 0xAB};
    start(o);
    const std::vector<std::uint8_t> content{0x05, 0x31};
    const std::string reply = exchange(dl::commandFrame(dl::markersFor(0), 'S', content));
    EXPECT_TRUE(testkit::sameBytes(reply, dl::commandFrame(dl::markersFor(0), 'S', std::vector<std::uint8_t>{0x05, 0x12, 0xAB})));
}

TEST_F(ModelOnFakeLine, FramesFailingTheirChecksumAreIgnored) {
    start();
    std::string boot = bootFrame({1, 2});
    // Flipping one bit of the boot frame and overwriting one character of the command frame each
    // break their checksum, so both frames count as rejected.
    boot[3] = static_cast<char>(boot[3] ^ 0x01);
    std::string command = dl::commandFrame(dl::markersFor(0), 'S', std::vector<std::uint8_t>{1, 13});
    command[4] = 'f';
    EXPECT_EQ(exchange(boot), "");
    EXPECT_EQ(exchange(command), "");
    EXPECT_EQ(model->framesRejected(), 2);
    EXPECT_EQ(exchange(bootFrame({1, 2})).size(), 46u) << "the device still answers good frames";
}

TEST_F(ModelOnFakeLine, SpeedChangeTakesEffectAfterTheReply) {
    start();
    const std::string reply = exchange(bootFrame({16, 5}));
    const std::string unpacked = dl::Spacchetta_Boot(reply, dl::markersFor(0));
    ASSERT_TRUE(dl::Verifica_Somma_Boot(unpacked));
    EXPECT_EQ(dl::bootReplyField(unpacked, 0), 16);
    EXPECT_EQ(dl::bootReplyField(unpacked, 1), 1);
    // The reply already left at 38400, and only then does the model switch to 115200, so the host
    // can still read it.
    EXPECT_EQ(model->baud(), 115200);
    EXPECT_EQ(exchange(bootFrame({1, 2})), "") << "the old speed is noise to the device now";
    // Once the fake port runs at the model's speed, frames are understood again.
    port.setSettings("115200,n,8,1");
    EXPECT_EQ(serialFromReply(exchange(bootFrame({1, 2})), 0), kSerial);
}

TEST_F(ModelOnFakeLine, FaultsDropCorruptDelayAndHangUp) {
    ds::DeviceOptions o;
    // Replies are counted from one. The first reply is dropped, the second is corrupted at
    // corruptByte, and every reply waits 300 ms. After three frames the device hangs up, so the
    // fourth frame gets nothing.
    o.dropReply = 1;
    o.corruptReply = 2;
    o.corruptByte = 5;
    o.delayMs = 300;
    o.hangUpAfterFrames = 3;
    start(o);
    EXPECT_EQ(exchange(bootFrame({1, 2})), "");
    EXPECT_EQ(clock.nowMs(), 2000) << "a dropped reply leaves the wait to its time-out";
    const auto sent = clock.nowMs();
    EXPECT_EQ(serialFromReply(exchange(bootFrame({1, 2})), 0), "bad checksum");
    EXPECT_EQ(clock.nowMs() - sent, 300) << "replies leave after the delay";
    EXPECT_EQ(serialFromReply(exchange(bootFrame({1, 2})), 0), kSerial);
    EXPECT_EQ(exchange(bootFrame({1, 2})), "");
    EXPECT_TRUE(model->hungUp());
    // The hang-up closes the fake port and keeps it closed even when it is reopened.
    EXPECT_FALSE(port.PortOpen());
    port.setPortOpen(true);
    EXPECT_FALSE(port.PortOpen());
}

} // namespace
