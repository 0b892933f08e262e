/*
 * Checks how deviceCommandFrame lays out a device command between the start and stop markers of a
 * marker set: the kind goes in as a raw byte and the other fields as lowercase hex, and values
 * that do not fit are refused. The Tx and Rx trace lines show frames without their markers. Device
 * kinds parse from names in either case, from letters, or from decimal values, and a headless host
 * sends the trace to standard error.
 */
#include "devtest/command_frame.h"

#include "devlink/frames.h"
#include "devtest/debug_trace.h"
#include "devtest/device_kinds.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <vector>

namespace dt = tessaro::devtest;
namespace dl = tessaro::devlink;
using testkit::sameBytes;

namespace {

TEST(CommandFrame, VersionQueryOfALightSensorAndItsTraceLine) {
    const auto frame = dt::deviceCommandFrame(dl::markersFor(0), tessaro::SENSORE_LUT, 1, 0x0D, {}, 0);
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(sameBytes(*frame, "\x02" "EL010d88" "\x05"));
    EXPECT_EQ(dt::txTraceLine(*frame), "Tx: EL010d88");
}

TEST(CommandFrame, DataBytesUpToTheCountInLowercaseHex) {
    const std::vector<std::uint8_t> data{0x0A, 0xFF, 0x77};
    // Marker set 1 starts with byte 0x04. Kind 11 is written as the raw byte 0x0b, then 0x20 and
    // 0x31 in hex, and a count of 2 takes only 0x0a and 0xff, leaving 0x77 out. The last three
    // characters are left to commandFrameChecksumOk rather than compared.
    const auto frame = dt::deviceCommandFrame(dl::markersFor(1), tessaro::BADGE_PROX_T2, 0x20, 0x31, data, 2);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->substr(0, frame->size() - 3), "\x04" "E\x0b" "20310aff");
    EXPECT_TRUE(dl::commandFrameChecksumOk(*frame, dl::markersFor(1)));
}

TEST(CommandFrame, RefusesValuesThatDoNotFitAByte) {
    const std::vector<std::uint8_t> data{1};
    EXPECT_FALSE(dt::deviceCommandFrame(dl::markersFor(0), 300, 1, 2, {}, 0));
    EXPECT_FALSE(dt::deviceCommandFrame(dl::markersFor(0), 76, 256, 2, {}, 0));
    EXPECT_FALSE(dt::deviceCommandFrame(dl::markersFor(0), 76, -1, 2, {}, 0));
    EXPECT_FALSE(dt::deviceCommandFrame(dl::markersFor(0), 76, 1, 0x100, {}, 0));
    // A count above the number of data bytes is refused as well.
    EXPECT_FALSE(dt::deviceCommandFrame(dl::markersFor(0), 76, 1, 2, data, 2));
}

TEST(CommandFrame, ReplyTraceLines) {
    EXPECT_EQ(dt::rxTraceLine(""), "Rx: (vuota)");
    EXPECT_EQ(dt::rxTraceLine("\x02" "EL0d3322" "\x05"), "Rx: EL0d3322");
    // A lone start marker leaves an empty text, which differs from the "(vuota)" line of an empty
    // reply.
    EXPECT_EQ(dt::rxTraceLine("\x02"), "Rx: ");
}

TEST(DeviceKinds, NamesLettersAndValues) {
    EXPECT_EQ(dt::parseDeviceKind("SENSORE_LUT"), tessaro::SENSORE_LUT);
    EXPECT_EQ(dt::parseDeviceKind("sensore_lut"), tessaro::SENSORE_LUT);
    EXPECT_EQ(dt::parseDeviceKind("L"), tessaro::SENSORE_LUT);
    EXPECT_EQ(dt::parseDeviceKind("m"), tessaro::Infrarossi);
    EXPECT_EQ(dt::parseDeviceKind("11"), tessaro::BADGE_PROX_T2);
    EXPECT_EQ(dt::parseDeviceKind("Infrarossi"), tessaro::Infrarossi);
    // Trailing text, a sign, a partial name, the letter X and the value 12 are all refused.
    for (const char* bad : {"", "X", "12", "76x", "SENSORE", "-76"}) EXPECT_FALSE(dt::parseDeviceKind(bad)) << bad;
    EXPECT_EQ(dt::deviceKindName(tessaro::DISPO_CENTRALE), "DISPO_CENTRALE");
    EXPECT_EQ(dt::deviceKindName(0), "");
}

} // namespace

namespace {

// Without a GUI and without a sink of the host, the trace goes to standard error.
TEST(DebugTrace, HeadlessHostsTraceToStandardError) {
    // The sink is process-wide, so the test needs none installed at its start and removes its own
    // at the end for the tests that follow.
    ASSERT_EQ(tessaro::devlink::traceSink(), nullptr);
    tessaro::devlink::TraceSink& sink = dt::ensureDebugTraceSink();
    EXPECT_NE(dynamic_cast<dt::StderrTraceSink*>(&sink), nullptr);
    EXPECT_EQ(tessaro::devlink::traceSink(), &sink);
    ::testing::internal::CaptureStderr();
    tessaro::devlink::trace("Tx: EL010d88");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Tx: EL010d88\n");
    tessaro::devlink::setTraceSink(nullptr);
}

} // namespace
