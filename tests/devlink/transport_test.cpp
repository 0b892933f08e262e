// One frame exchange of clsBCS over the fake serial control and timer on a
// fake clock, with the device model at the far end or a scripted line.

#include "devlink/bcs_internals.h"
#include "devlink/clsBCS.h"
#include "devlink/frames.h"
#include "fake_link_fixture.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace dl = tessaro::devlink;
namespace ds = tessaro::devsim;
namespace pf = tessaro::platform::fakes;
using Internals = dl::BcsInternals;

namespace {

// Twenty characters the device model returns as its serial; here they are only compared byte by
// byte, never decoded.
const std::string kSerial = "AB12CD34EF56GH78IJ90";
// Start of the fake clock in ms. elapsed() counts from it, and the callAt times below are offsets
// from it.
constexpr std::int64_t kStart = 1000;

class Transport : public FakeLinkTest {
protected:
    Transport() : FakeLinkTest(kStart) {}

    void SetUp() override {
        FakeLinkTest::SetUp();
        bcs.Porta_Com = 4;
        // Any write the scripted port did not expect becomes a test failure instead of passing
        // silently.
        port.setOnUnexpected([](const std::string& problem) { ADD_FAILURE() << problem; });
    }

    void withDevice(ds::DeviceOptions options = {}) {
        options.serialNumber = kSerial;
        FakeLinkTest::withDevice(std::move(options));
    }

    // ASSERT_EQ inside a void helper returns only from the helper, so a failed open does not stop
    // the calling test by itself.
    void open() { ASSERT_EQ(bcs.In_Link_ON("38400,n,8,1", true), ""); }

    dl::TransportState& tx() { return Internals::transport(bcs); }

    // Sends an 'L' command frame and waits for a reply. "?" in m_RispostaAttesa accepts any reply,
    // and any other text must match the reply exactly. The awaited text is cleared afterwards so
    // it cannot affect later exchanges.
    bool command(std::string expected = "?", std::uint8_t address = 1) {
        const std::vector<std::uint8_t> bytes{address, 0x30}; // a command the device answers with its reply data
        tx().m_RispostaAttesa = std::move(expected);
        const bool ok = Internals::Invia_Ricevi(bcs, dl::commandFrame(dl::kMarkersProtocol0, 'L', bytes), 6);
        tx().m_RispostaAttesa.clear();
        return ok;
    }

    // Sends the programming command with argument 1 to the bootloader and waits for the serial
    // reply type.
    bool readSerial() { return Internals::exchangeBoot(bcs, {dl::kBootCmdProgramming, 1}, dl::kBootReplySerial); }

};

TEST_F(Transport, SerialNumberReplyInSeveralChunks) {
    withDevice();
    open();
    // The same reply arrives split at three different chunk sizes, and each must build the same 20
    // serial bytes.
    for (std::size_t chunk : {0U, 1U, 7U}) {
        port.setChunkSize(chunk);
        // Zeroed before each read, so the comparison sees only the bytes of this read.
        Internals::identity(bcs).m_SerialeBytes.fill(0);
        ASSERT_TRUE(readSerial()) << "chunks of " << chunk;
        for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(Internals::identity(bcs).m_SerialeBytes[i], kSerial[i]);
        EXPECT_FALSE(bcs.In_Dwn_TX);
        EXPECT_FALSE(timer.Enabled()) << "the reply timer runs only during an exchange";
        // After an exchange the timer keeps its 10 ms step length and is switched off.
        EXPECT_EQ(timer.Interval(), 10);
        EXPECT_EQ(tx().m_TipoRispostaBoot, 0);
    }
    // An intact reply is taken without the fake clock moving at all.
    EXPECT_EQ(elapsed(), 0) << "a good reply ends the wait at once";
}

TEST_F(Transport, CommandFrameAnyOrExactReply) {
    withDevice();
    open();
    const std::vector<std::uint8_t> answer{1, 0x00};
    const std::string reply = dl::commandFrame(dl::kMarkersProtocol0, 'L', answer);
    port.setChunkSize(3);
    EXPECT_TRUE(command("?"));
    EXPECT_TRUE(testkit::sameBytes(tx().m_RispostaRx, reply));
    EXPECT_TRUE(command(reply));
    EXPECT_EQ(elapsed(), 0);
    EXPECT_FALSE(command("\x02" "EL0101ff\x05")) << "a different reply is not the one awaited";
    // A reply that differs from the awaited one runs to the full time-out: 200 steps of 10 ms give
    // 2000 ms.
    EXPECT_EQ(elapsed(), 2000) << "200 steps of 10 ms";
}

TEST_F(Transport, ChecksumFailureWaitsForTheTimeOut) {
    ds::DeviceOptions o;
    // Only the first reply is corrupted, at byte 5. A checksum failure does not end the wait
    // early; the wait still runs to the time-out.
    o.corruptReply = 1;
    o.corruptByte = 5;
    withDevice(o);
    open();
    EXPECT_FALSE(readSerial());
    EXPECT_EQ(elapsed(), 2000);
    EXPECT_TRUE(readSerial()) << "the next reply is intact";
}

TEST_F(Transport, DroppedReplyEndsByTimeOutScaledByStepAndTick) {
    struct Case {
        std::int32_t timeout;
        std::int16_t step;
        std::int32_t tickMs;
        std::int64_t expectedMs;
    };
    // The wait is TIMEOUT_TX divided by the step (taken as at least 1), times the tick. For
    // example 200 / 2 × 10 = 1000 ms and 200 / 1 × 16 = 3200 ms, while a time-out of 0 or below
    // waits 0 ms.
    const Case cases[] = {
        {200, 1, 10, 2000}, {200, 2, 10, 1000}, {50, 1, 10, 500},
        {200, 0, 10, 2000},  // a step below 1 counts as 1
        {200, -5, 10, 2000},
        {200, 1, 16, 3200},  // the longer effective step of a coarse system clock
        {0, 1, 10, 0},       // nothing to wait for
        {-5, 1, 10, 0},      // a negative time-out must not wait forever
    };
    ds::DeviceOptions o;
    o.dropReply = 1;
    for (const auto& c : cases) {
        // The device and the port are set up again for each case, so the dropped first reply
        // applies every time.
        withDevice(o);
        open();
        bcs.TIMEOUT_TX = c.timeout;
        bcs.set_Step_Timeout(c.step);
        bcs.Timer_Tick_ms = c.tickMs;
        const auto before = clock.nowMs();
        EXPECT_FALSE(readSerial());
        EXPECT_EQ(clock.nowMs() - before, c.expectedMs)
            << "TIMEOUT_TX " << c.timeout << " step " << c.step << " tick " << c.tickMs;
    }
}

TEST_F(Transport, AbortEndsTheWaitWithinOnePump) {
    withDevice({.dropReply = 1});
    open();
    // Abort raised 300 ms in ends the wait at that moment, and the flag is cleared once it has
    // been honoured.
    clock.callAt(kStart + 300, [this] { bcs.Abort = true; });
    EXPECT_FALSE(readSerial());
    EXPECT_EQ(elapsed(), 300);
    EXPECT_FALSE(bcs.Abort) << "honoured, so cleared";
}

TEST_F(Transport, ClearingInDwnTxCancelsTheWait) {
    withDevice({.dropReply = 1});
    open();
    // In_Dwn_TX stays true while the exchange waits; clearing it from outside ends the wait at 120
    // ms.
    clock.callAt(kStart + 120, [this] {
        EXPECT_TRUE(bcs.In_Dwn_TX);
        bcs.In_Dwn_TX = false;
    });
    EXPECT_FALSE(readSerial());
    EXPECT_EQ(elapsed(), 120);
}

TEST_F(Transport, Multi485DoesNotWaitForReplies) {
    withDevice({.dropReply = 1});
    open();
    bcs.Multi485().Enabled = true;
    bcs.TIMEOUT_TX = 150;
    EXPECT_TRUE(readSerial());
    // With multi-drop on, no reply is awaited: the exchange waits TIMEOUT_TX milliseconds (150)
    // and reports success after the device has seen a single frame.
    EXPECT_EQ(elapsed(), 150) << "TIMEOUT_TX milliseconds, not steps";
    EXPECT_EQ(model->framesSeen(), 1);
}

TEST_F(Transport, StatusTwoPageReplyIsGoodAndRestartsTheFlashSum) {
    open();
    const std::vector<std::uint8_t> page{dl::kBootCmdWritePage, 0, 0, 0xAA};
    const std::string frame = dl::Impacchetta_Boot(dl::bootPlainFrame(page), dl::kMarkersProtocol0);
    const auto reply = [](std::uint8_t status) {
        const std::vector<std::uint8_t> fields{dl::kBootCmdWritePage, status};
        return dl::bootReplyFrame(fields, dl::kMarkersProtocol0);
    };
    const auto writePage = [&] {
        return Internals::exchangeBoot(bcs, {dl::kBootCmdWritePage, 0, 0, 0xAA}, dl::kBootReplyPage);
    };

    // Status 1 leaves check_flash unchanged, status 2 resets it to 0, and both succeed at once.
    // Statuses 0 and 3 each fail after a 2000 ms time-out (4000 ms in all) and leave the sum
    // unchanged.
    bcs.check_flash = 0x1234;
    port.expect(frame, {reply(1)});
    EXPECT_TRUE(writePage());
    EXPECT_EQ(bcs.check_flash, 0x1234);
    port.expect(frame, {reply(2)});
    EXPECT_TRUE(writePage());
    EXPECT_EQ(bcs.check_flash, 0);
    EXPECT_EQ(elapsed(), 0);

    bcs.check_flash = 7;
    for (std::uint8_t status : {0, 3}) {
        port.expect(frame, {reply(status)});
        EXPECT_FALSE(writePage()) << int(status);
    }
    EXPECT_EQ(elapsed(), 4000);
    EXPECT_EQ(bcs.check_flash, 7);
    // An empty verify() result means every scripted frame was written as expected.
    EXPECT_EQ(port.verify(), "");
}

TEST_F(Transport, SecondMarkerSetOnTheWire) {
    withDevice({.protocol = 1});
    bcs.set_Protocollo_Start_Stop(1);
    open();
    ASSERT_TRUE(readSerial());
    const std::string& sent = port.written().back();
    // With marker set 1, the first and last bytes of the frame on the wire are 0x82 and 0x83.
    EXPECT_EQ(static_cast<std::uint8_t>(sent.front()), 0x82);
    EXPECT_EQ(static_cast<std::uint8_t>(sent.back()), 0x83);
}

TEST_F(Transport, MissingControlsOrClosedPortFail) {
    withDevice();
    pf::FakeTimer bareTimer{clock}; // controls outlive the object they are handed to
    tessaro::clsBCS bare;
    // A missing timer or a missing serial port makes the exchange fail at once, without waiting.
    EXPECT_FALSE(Internals::exchangeBoot(bare, {1, 1}, 0)) << "no timer";
    bare.Timer_BCS(&bareTimer);
    EXPECT_FALSE(Internals::exchangeBoot(bare, {1, 1}, 0)) << "no serial port";
    EXPECT_EQ(elapsed(), 0);

    // On a port that was never opened nothing is written, yet the wait still runs its full 2000
    // ms.
    EXPECT_FALSE(readSerial()) << "port never opened: nothing written, ends by time-out";
    EXPECT_TRUE(port.written().empty());
    EXPECT_EQ(elapsed(), 2000);
}

TEST_F(Transport, TimerIsSetToItsStepLength) {
    withDevice();
    open();
    // A foreign interval and a running timer are set first, to show the exchange sets them back to
    // 10 ms and off.
    timer.setInterval(250);
    timer.setEnabled(true);
    ASSERT_TRUE(readSerial());
    EXPECT_EQ(timer.Interval(), 10);
    EXPECT_FALSE(timer.Enabled());
}

} // namespace
