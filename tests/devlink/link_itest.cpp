// clsBCS on a real pseudo-terminal with tessaro-devsim at the far end,
// through the Qt serial control, timer and event loop.

#include "devlink/bcs_internals.h"
#include "devlink/clsBCS.h"
#include "platform/event_pump.h"
#include "platform/qt_serial_port.h"
#include "platform/qt_timer.h"
#include "testkit/devsim_process.h"
#include "testkit/qt_app.h"

#include <gtest/gtest.h>

namespace dl = tessaro::devlink;
using Internals = dl::BcsInternals;

namespace {

const std::string kSerial = "ZX98YW76VU54TS32RQ10";

class DeviceLink : public ::testing::Test {
protected:
    void SetUp() override { testkit::ensureQtApp(); }

    tessaro::platform::QtSerialPort port;
    tessaro::platform::QtTimer timer;
    tessaro::clsBCS bcs;

    // Porta_Com is the number used in messages, while the path is the device that gets opened.
    void attach(const std::string& path) {
        bcs.Ser_BCS(&port);
        bcs.Timer_BCS(&timer);
        bcs.Porta_Com = 1;
        bcs.Porta_Com_Path = path;
    }

    std::string serialRead() {
        // The serial bytes are zeroed first, so a value left over from an earlier read cannot pass
        // for this one.
        Internals::identity(bcs).m_SerialeBytes.fill(0);
        if (!Internals::exchangeBoot(bcs, {dl::kBootCmdProgramming, 0}, dl::kBootReplySerial)) return "no reply";
        std::string serial;
        // The 20 stored bytes are read back as characters and compared with the text the simulator
        // was given.
        for (std::size_t i = 0; i < 20; ++i) serial += static_cast<char>(Internals::identity(bcs).m_SerialeBytes[i]);
        return serial;
    }
};

TEST_F(DeviceLink, BootloaderLinkSpeedChangeExchangeDroppedReplyAndClose) {
    // Replies: 1 the speed change, 2 the first serial read, 3 dropped.
    testkit::DevsimProcess devsim({"--serial", kSerial, "--drop-reply", "3"});
    ASSERT_FALSE(devsim.path().empty()) << devsim.errorOutput();
    attach(devsim.path());

    ASSERT_EQ(bcs.In_Link_ON("38400,n,8,1", true), "") << port.lastOpenError().describe();
    EXPECT_TRUE(bcs.In_Link_STATUS());
    // Speed index 6 asks the device for 115200 baud, and the port is reopened at that speed.
    EXPECT_EQ(bcs.In_Link_CambioVelocita(6), "");
    EXPECT_EQ(port.Settings(), "115200,n,8,1");
    EXPECT_EQ(serialRead(), kSerial);

    bcs.TIMEOUT_TX = 30; // 300 ms
    const auto before = tessaro::platform::tickMs();
    EXPECT_EQ(serialRead(), "no reply");
    const auto waited = tessaro::platform::tickMs() - before;
    // Real time is measured here, so the bounds are loose: close to the 300 ms timeout, and well
    // under two seconds.
    EXPECT_GE(waited, 250);
    EXPECT_LT(waited, 2000);
    // Once the timeout has passed, the link is no longer marked as transmitting.
    EXPECT_FALSE(bcs.In_Dwn_TX);

    EXPECT_EQ(bcs.In_Link_OFF(), "");
    EXPECT_FALSE(bcs.In_Link_STATUS());
    // Closing puts TIMEOUT_TX back to its default of 200.
    EXPECT_EQ(bcs.TIMEOUT_TX, 200);
}

TEST_F(DeviceLink, MissingDeviceGivesTheOpeningMessage) {
    attach("/dev/tessaro-no-such-device");
    bcs.Porta_Com = 9;
    // The message names the COM number and the default 38400 baud, not the path that failed to
    // open.
    EXPECT_EQ(bcs.In_Link_ON(), "Apertura COM9 a 38400");
    EXPECT_FALSE(bcs.In_Link_STATUS());
}

} // namespace
