// The application firmware of the device model: version query and reset.

#include "devlink/frames.h"
#include "devsim/device_model.h"
#include "devtest/command_frame.h"
#include "devtest/version_reply.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace dl = tessaro::devlink;
namespace ds = tessaro::devsim;
namespace dt = tessaro::devtest;

namespace {

// Given with every frame to receive() as the line speed the frame arrived at.
constexpr int kBaud = 38400;
const std::string kSerial = "48553778454531392528";

// Builds a request for kind with 1 as the second field and no data bytes. The optional is
// dereferenced without a check, so every kind and code passed here must fit a byte.
std::string command(std::int32_t kind, std::uint8_t code, std::int16_t protocol = 0) {
    return *dt::deviceCommandFrame(dl::markersFor(protocol), kind, 1, code, {}, 0);
}

std::string bootSerialFrame() { return dl::Impacchetta_Boot(dl::bootPlainFrame(std::vector<std::uint8_t>{1, 2}), dl::markersFor(0)); }

// Yields the bytes of the single reply, or "" when the model sent no reply or several, so one
// emptiness check covers both cases.
std::string only(const std::vector<ds::Reply>& replies) { return replies.size() == 1 ? replies[0].bytes : ""; }

// The identity the version tests expect back: major 2 and minor 10 come back as "210", and the
// date {5, 3, 24} comes back as "05/03/24".
ds::DeviceOptions options() {
    ds::DeviceOptions o;
    o.serialNumber = kSerial;
    o.identityMsb = 0x22;
    o.identityLsb = 0x33;
    o.firmwareMajor = 2;
    o.firmwareMinor = 10;
    o.firmwareDate = {5, 3, 24};
    o.centralFirmware = "C-2.10";
    return o;
}

TEST(ApplicationFirmware, VersionReplyDecodesToTheConfiguredIdentity) {
    // The protocol goes both to the model and to the frame, so each pass uses one marker set from
    // end to end.
    for (std::int16_t protocol : {0, 1}) {
        ds::DeviceOptions o = options();
        o.protocol = protocol;
        ds::DeviceModel model(o);
        const std::string reply = only(model.receive(command(tessaro::SENSORE_LUT, 0x0D, protocol), kBaud));
        ASSERT_FALSE(reply.empty());
        EXPECT_TRUE(dl::commandFrameChecksumOk(reply, dl::markersFor(protocol)));
        const dt::VersionReply v = dt::decodeVersionReply(reply, tessaro::SENSORE_LUT);
        EXPECT_EQ(v.Msb, 0x22);
        EXPECT_EQ(v.Lsb, 0x33);
        EXPECT_EQ(v.Versione_Firmware, "210");
        EXPECT_EQ(v.Data_Firmware, "05/03/24");
        EXPECT_EQ(v.Seriale, kSerial);
    }
    // A central unit reports centralFirmware instead, padded with spaces to ten characters:
    // "C-2.10" plus four spaces.
    ds::DeviceModel model(options());
    const std::string central = only(model.receive(command(tessaro::DISPO_CENTRALE, 0x0D), kBaud));
    const dt::VersionReply v = dt::decodeVersionReply(central, tessaro::DISPO_CENTRALE);
    EXPECT_EQ(v.Versione_Firmware, "C-2.10    ");
    EXPECT_EQ(v.Seriale, kSerial);
}

TEST(ApplicationFirmware, ResetHandsOverToTheBootloader) {
    ds::DeviceOptions o = options();
    // With startInApplication set, only the application answers until a reset hands over to the
    // bootloader.
    o.startInApplication = true;
    ds::DeviceModel model(o);
    EXPECT_TRUE(model.receive(bootSerialFrame(), kBaud).empty());  // the application ignores bootloader frames
    // Reset code 0x02 is acknowledged with an 'S' command frame that carries byte 1. After that
    // the model is in the bootloader, where version code 0x0D gets no reply and the boot frame
    // gets one.
    EXPECT_TRUE(testkit::sameBytes(only(model.receive(command(tessaro::ESPANSIONE_I_O, 0x02), kBaud)),
                                   dl::commandFrame(dl::markersFor(0), 'S', std::vector<std::uint8_t>{1})));
    EXPECT_FALSE(model.inApplication());
    EXPECT_TRUE(model.receive(command(tessaro::ESPANSIONE_I_O, 0x0D), kBaud).empty());
    EXPECT_EQ(model.receive(bootSerialFrame(), kBaud).size(), 1u);

    // Without the option both firmwares answer, as before.
    ds::DeviceModel both(options());
    // Boot and command frames alternate here to show that a reset silences neither firmware.
    EXPECT_EQ(both.receive(bootSerialFrame(), kBaud).size(), 1u);
    EXPECT_EQ(both.receive(command(tessaro::ESPANSIONE_I_O, 0x02), kBaud).size(), 1u);
    EXPECT_EQ(both.receive(bootSerialFrame(), kBaud).size(), 1u);
    EXPECT_EQ(both.receive(command(tessaro::ESPANSIONE_I_O, 0x0D), kBaud).size(), 1u);
}

} // namespace
