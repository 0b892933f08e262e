// The fakes must behave like the real controls: data only arrives from the
// event loop, one chunk per notification; time moves only through waits.

#include "platform/event_pump.h"
#include "platform/fakes/fake_clock.h"
#include "platform/fakes/fake_serial_port.h"
#include "platform/fakes/fake_socket.h"
#include "platform/fakes/fake_timer.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pf = tessaro::platform::fakes;
using tessaro::platform::PortError;
using tessaro::platform::ScopedClock;

namespace {

// The fixture installs a fake clock at 1000 ms for the test. The port notifies on every byte
// (threshold 1), and each notification appends what Input returns to chunks. Any write outside the
// script fails the test unless a test clears that handler.
class FakeLine : public ::testing::Test {
protected:
    pf::FakeClock clock{1000};
    ScopedClock use{clock};
    pf::FakeSerialPort port;
    std::vector<std::string> chunks; // what each notification read

    void SetUp() override {
        port.setRThreshold(1);
        port.setOnComm([this] { chunks.push_back(port.Input()); });
        port.setOnUnexpected([](const std::string& problem) { ADD_FAILURE() << problem; });
        port.setPortOpen(true);
    }
};

TEST_F(FakeLine, ScriptedReplyArrivesInChunksOnlyFromTheEventLoop) {
    // expect scripts one write together with the chunks its reply comes back in.
    port.expect("\x02ping\x05", {"\x02p", "on", "g\x05"});
    port.Output("\x02ping\x05");
    EXPECT_TRUE(chunks.empty()) << "delivered inside Output";
    EXPECT_TRUE(tessaro::platform::waitUntil([&] { return chunks.size() == 3; }, 100));
    EXPECT_EQ(chunks, (std::vector<std::string>{"\x02p", "on", "g\x05"}));
    EXPECT_EQ(clock.nowMs(), 1000) << "delivery must not need time to pass";
    EXPECT_EQ(port.verify(), "");
}

// With the failure handler cleared, mismatches are only collected. The wrong bytes, the extra
// write and the expected write that never came all appear in the report from verify.
TEST_F(FakeLine, ReportsWritesThatDifferFromTheScript) {
    port.setOnUnexpected({});
    port.expect(testkit::fromHex("80 01 03"));
    port.Output(testkit::fromHex("80 01 04"));
    port.Output("x");
    port.expect("never");
    const std::string report = port.verify();
    EXPECT_NE(report.find("80 01 04"), std::string::npos) << report;
    EXPECT_NE(report.find("unexpected write"), std::string::npos) << report;
    EXPECT_NE(report.find("never came"), std::string::npos) << report;
}

// The peer echoes each frame with "!" added, delivered in chunks of 2. Reply 2 is dropped, and
// reply 3 has its byte at index 1 changed by 0x20, giving "gH" and "i!". repliesSent still counts
// all three.
TEST_F(FakeLine, PeerRepliesAreCutByChunkSizeAndFaultsCountReplies) {
    port.setChunkSize(2);
    port.setPeer([this](std::string_view bytes, const tessaro::platform::SerialSettings&) {
        port.deliver(std::string(bytes) + "!");
    });
    port.dropReply(2);
    port.corruptReply(3, 1, 0x20);
    for (const char* frame : {"abc", "def", "ghi"}) port.Output(frame);
    tessaro::platform::pauseMs(10);
    EXPECT_EQ(chunks, (std::vector<std::string>{"ab", "c!", "gH", "i!"}));
    EXPECT_EQ(port.repliesSent(), 3);
}

// Unplugging with a reply still queued closes the port and loses the reply, and reopening then
// fails with NoSuchDevice. A second port set to fail on opening reports its device path, and its
// description is built from that path and the error text.
TEST_F(FakeLine, OpenFailuresAndUnplugLeaveThePortClosed) {
    port.expect("a", {"late"});
    port.Output("a");
    port.unplug(); // before the reply is pumped: it must be lost
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(port.lastOpenError().kind, PortError::Kind::Unplugged);
    tessaro::platform::pauseMs(10);
    EXPECT_TRUE(chunks.empty());
    port.setPortOpen(true);
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(port.lastOpenError().kind, PortError::Kind::NoSuchDevice);

    pf::FakeSerialPort busy;
    busy.setDevicePath("/dev/ttyUSB7");
    busy.setOpenFailure({PortError::Kind::Busy, "", "Device or resource busy"});
    busy.setPortOpen(true);
    EXPECT_FALSE(busy.PortOpen());
    EXPECT_EQ(busy.lastOpenError().device, "/dev/ttyUSB7");
    EXPECT_EQ(busy.lastOpenError().describe(), "/dev/ttyUSB7: Device or resource busy (another program is using the port)");
}

// The handler pauses and pumps events, yet it is never re-entered, so deepest stays 1.
TEST_F(FakeLine, NotificationsNeverNestInsideAHandlerThatPumps) {
    int depth = 0;
    int deepest = 0;
    port.setOnComm([&] {
        ++depth;
        deepest = std::max(deepest, depth);
        chunks.push_back(port.Input());
        tessaro::platform::pauseMs(5); // a handler that waits, pumping events
        --depth;
    });
    port.expect("q", {"a", "b", "c"});
    port.Output("q");
    tessaro::platform::waitUntil([&] { return depth == 0 && chunks.size() >= 2; }, 1000);
    EXPECT_EQ(deepest, 1);
    // What arrived while the first handler waited is announced after it, at once.
    EXPECT_EQ(chunks, (std::vector<std::string>{"a", "bc"}));
}

// Each tick handler waits 25 ms on the fake clock, longer than the 10 ms interval. Ticks still
// never nest, and more than one tick happens within the 100 ms pause.
TEST(FakeTimerOnFakeClock, TicksNeverNestInsideAHandlerThatPumps) {
    pf::FakeClock clock;
    ScopedClock use(clock);
    pf::FakeTimer timer(clock);
    int depth = 0;
    int deepest = 0;
    timer.setOnTimer([&] {
        deepest = std::max(deepest, ++depth);
        tessaro::platform::pauseMs(25);
        --depth;
    });
    timer.setInterval(10);
    timer.setEnabled(true);
    tessaro::platform::pauseMs(100);
    EXPECT_EQ(deepest, 1);
    EXPECT_GT(timer.ticks(), 1);
}

// On a fake clock, waits move time forward tick by tick instead of sleeping. 200 ticks of 10 ms
// take the clock from 0 to 2000, and a later 100 ms wait with the timer off moves it to 2100 with
// no tick.
TEST(FakeTimerOnFakeClock, TwoSecondTimeOutRunsInstantlyTickByTick) {
    pf::FakeClock clock;
    ScopedClock use(clock);
    pf::FakeTimer timer(clock);
    int countdown = 200;
    timer.setOnTimer([&] {
        if (countdown > 0) --countdown;
    });
    timer.setInterval(10);
    timer.setEnabled(true);
    // The wait of a reply that never comes: pump until the countdown ends.
    EXPECT_TRUE(tessaro::platform::waitUntil([&] { return countdown == 0; }, 5000));
    EXPECT_EQ(clock.nowMs(), 2000);
    EXPECT_EQ(timer.ticks(), 200);
    timer.setEnabled(false);
    EXPECT_FALSE(tessaro::platform::waitUntil([] { return false; }, 100));
    EXPECT_EQ(clock.nowMs(), 2100);
    EXPECT_EQ(timer.ticks(), 200);
}

// Connect only moves the socket to Connecting. The outcome, here a refusal reported with the
// number 10061, arrives when events are pumped.
TEST(FakeSocketOnFakeClock, RefusedConnectionReportsErrorOnTheEventLoop) {
    pf::FakeClock clock;
    ScopedClock use(clock);
    pf::FakeSocket socket;
    std::int32_t error = 0;
    socket.setOnError([&](std::int32_t number, const std::string&) { error = number; });
    socket.setConnectOutcome(tessaro::platform::SocketError::ConnectionRefused);
    socket.Connect();
    EXPECT_EQ(socket.State(), tessaro::platform::SocketState::Connecting);
    tessaro::platform::doEvents();
    EXPECT_EQ(socket.State(), tessaro::platform::SocketState::Error);
    EXPECT_EQ(error, 10061);

    // An outcome of 0 lets the connection succeed. The responder answers each send with text that
    // has "re:" in front, and the data-arrival handler reads it back.
    socket.setConnectOutcome(0);
    socket.setResponder([](std::string_view sent, pf::FakeSocket& s) { s.arrive("re:" + std::string(sent)); });
    std::string got;
    socket.setOnDataArrival([&](std::int32_t) { got += socket.GetData(); });
    socket.Connect();
    tessaro::platform::waitUntil([&] { return socket.State() == tessaro::platform::SocketState::Connected; }, 2000);
    socket.SendData("hello");
    tessaro::platform::waitUntil([&] { return !got.empty(); }, 2000);
    EXPECT_EQ(got, "re:hello");
}

} // namespace
