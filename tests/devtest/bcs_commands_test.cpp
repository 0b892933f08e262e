// The command layer of clsBCS over the fake line with the device model:
// frame and trace of one command, the version query, the reset.

#include "bcs_events_recorder.h"
#include "devlink/bcs_internals.h"
#include "devlink/fake_link_fixture.h"
#include "devlink/frame_trace.h"
#include "devtest/device_kinds.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace dl = tessaro::devlink;
namespace ds = tessaro::devsim;

namespace {

// Boot date 15/03/24, progressive 000123, model 210033.
const std::string kValidSerial = "48553778454531392528";

// Keeps every trace line. traceTo installs this recorder as the sink for the fixture's lifetime,
// and the recorder is declared first so it outlives that installation.
struct TraceRecorder : dl::TraceSink {
    std::vector<std::string> lines;
    void traceLine(std::string_view line) override { lines.emplace_back(line); }
};

// Every output starts at -1 or "x", values none of these tests expect back, so a test can see
// which outputs the call overwrote.
struct VersionOutputs {
    std::int32_t msb = -1, lsb = -1;
    std::string firmware = "x", date = "x", serial = "x", expected = "x", read = "x";
};

class Commands : public FakeLinkTest {
protected:
    void SetUp() override {
        FakeLinkTest::SetUp();
        bcs.setEvents(&events);
        bcs.Porta_Com = 3;
    }
    // In_Link_ON returns "" on success. The ASSERT only leaves open(), not the test.
    void open() { ASSERT_EQ(bcs.In_Link_ON("38400,n,8,1", true), ""); }

    ds::DeviceOptions device(std::string serial = kValidSerial) {
        ds::DeviceOptions o;
        o.serialNumber = std::move(serial);
        o.identityMsb = 0x22;
        o.identityLsb = 0x33;
        o.firmwareMajor = 2;
        o.firmwareMinor = 10;
        o.firmwareDate = {5, 3, 24};
        o.centralFirmware = "C-2.10";
        return o;
    }

    // Queries kind at 1 and fills the seven outputs in the order the call takes them.
    bool version(std::int32_t kind, VersionOutputs& v) {
        return bcs.SkQuend_Versione_Dispositivo(kind, 1, v.msb, v.lsb, v.firmware, v.date, v.serial, v.expected,
                                                v.read);
    }

    EventsRecorder events;
    TraceRecorder trace;
    dl::ScopedTraceSink traceTo{trace};
};

TEST_F(Commands, VersionQueryFrameTraceAndDecoding) {
    withDevice(device());
    open();
    bcs.DEBUG_SERIALE = true;
    VersionOutputs v;
    ASSERT_TRUE(version(tessaro::SENSORE_LUT, v));
    ASSERT_FALSE(port.written().empty());
    // This is the same frame CommandFrame builds on its own: start byte 0x02, then "EL010d88",
    // then stop byte 0x05.
    EXPECT_TRUE(testkit::sameBytes(port.written().back(), "\x02" "EL010d88" "\x05"));
    ASSERT_EQ(trace.lines.size(), 2u);
    EXPECT_EQ(trace.lines[0], "Tx: EL010d88");
    // The trace shows frames without their markers, and only the first 14 characters of the reply
    // line are compared.
    EXPECT_EQ(trace.lines[1].substr(0, 14), "Rx: EL01332202");
    EXPECT_EQ(dl::BcsInternals::transport(bcs).m_RispostaAttesa, "") << "left empty for bootloader exchanges";
    EXPECT_EQ(v.msb, 0x22);
    EXPECT_EQ(v.lsb, 0x33);
    EXPECT_EQ(v.firmware, "210");
    EXPECT_EQ(v.date, "05/03/24");
    EXPECT_EQ(v.serial, kValidSerial);
    // expected and read come out as "00" here, and also when no reply came.
    EXPECT_EQ(v.expected, "00");
    EXPECT_EQ(v.read, "00");
    EXPECT_TRUE(events.serials.empty()) << "only the central unit reports its serial number";
}

TEST_F(Commands, NoReplyGivesFalseTheDefaultsAndAnEmptyTrace) {
    open();  // nothing on the line
    VersionOutputs v;
    bcs.DEBUG_SERIALE = false;
    // A missing reply overwrites every sentinel: the numbers become 0, the texts become "", and
    // the last two become "00".
    EXPECT_FALSE(version(tessaro::SENSORE_LUT, v));
    EXPECT_TRUE(trace.lines.empty()) << "no trace unless asked";
    EXPECT_EQ(v.msb, 0);
    EXPECT_EQ(v.lsb, 0);
    EXPECT_EQ(v.firmware, "");
    EXPECT_EQ(v.date, "");
    EXPECT_EQ(v.serial, "");
    EXPECT_EQ(v.expected, "00");
    EXPECT_EQ(v.read, "00");
    // With tracing on, a failed exchange still logs its Tx line, plus "Rx: (vuota)" for the empty
    // reply.
    bcs.DEBUG_SERIALE = true;
    EXPECT_FALSE(bcs.SkQuend_Reset_Dispo(tessaro::ESPANSIONE_I_O, 1));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"Tx: ES01025d", "Rx: (vuota)"}));
    EXPECT_EQ(dl::BcsInternals::transport(bcs).m_RispostaAttesa, "");
}

TEST_F(Commands, CentralUnitChecksItsSerialNumber) {
    // A valid serial is reported as it is, while the second serial comes back as 20 '#'
    // characters; the event carries the same value as the output.
    for (const auto& [serial, reported] : {std::pair{kValidSerial, kValidSerial},
                                           std::pair{std::string("SIM0000000000000001A"), std::string(20, '#')}}) {
        withDevice(device(serial));
        open();
        events.serials.clear();
        // On each pass the model lookup answers as present and found.
        events.present = events.found = true;
        VersionOutputs v;
        ASSERT_TRUE(version(tessaro::DISPO_CENTRALE, v));
        EXPECT_EQ(v.firmware, "C-2.10    ");
        // The central unit's reply yields no date, and its firmware text keeps the space padding
        // to ten characters.
        EXPECT_EQ(v.date, "");
        EXPECT_EQ(v.serial, reported);
        EXPECT_EQ(events.serials, std::vector<std::string>{reported});
    }
    // A model the host does not know is a failed check too.
    events.found = false;
    events.serials.clear();
    VersionOutputs v;
    ASSERT_TRUE(version(tessaro::DISPO_CENTRALE, v));
    EXPECT_EQ(v.serial, std::string(20, '#'));
}

TEST_F(Commands, ResetIsAcknowledged) {
    withDevice(device());
    open();
    EXPECT_TRUE(bcs.SkQuend_Reset_Dispo(tessaro::ESPANSIONE_I_O, 1));
    // ESPANSIONE_I_O goes out as the character 'S', followed by "01" for the 1 passed and "02" for
    // the reset code.
    EXPECT_TRUE(testkit::sameBytes(port.written().back(), "\x02" "ES01025d" "\x05"));
}

TEST_F(Commands, FramesThatCannotBeBuiltAreNotSent) {
    withDevice(device());
    open();
    const std::size_t sent = port.written().size();
    // 256 does not fit a byte, and 0x1234 is too large for the kind byte, so neither frame can be
    // built and no byte reaches the port.
    EXPECT_FALSE(bcs.SkQuend_Reset_Dispo(tessaro::ESPANSIONE_I_O, 256));
    EXPECT_FALSE(bcs.SkQuend_Reset_Dispo(0x1234, 1));
    EXPECT_EQ(port.written().size(), sent);
}

} // namespace
