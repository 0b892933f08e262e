// The tunnel carrier: one TCP connection per frame to a serial gateway,
// against the fake socket and against a real server on loopback.

#include "devlink/bcs_internals.h"
#include "fake_link_fixture.h"
#include "platform/event_pump.h"
#include "platform/fakes/fake_socket.h"
#include "platform/qt_socket.h"
#include "platform/qt_timer.h"
#include "testkit/qt_app.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace dl = tessaro::devlink;
namespace pf = tessaro::platform::fakes;
namespace SocketState = tessaro::platform::SocketState;
using Internals = dl::BcsInternals;

namespace {

// The clock starts well above zero, so a TickCount stamped at a close can be told apart from a
// TickCount of 0, which means no close happened.
constexpr std::int64_t kStart = 10000;
// Passed unchanged to the tunnel; the tests compare it byte for byte with what reaches the far
// end.
const std::string kFrame = "\x80\x01\x03\x03\x06\x0D\x05\x81";

class Tunnel : public FakeLinkTest {
protected:
    Tunnel() : FakeLinkTest(kStart) {}
    pf::FakeSocket socket;

    void SetUp() override {
        FakeLinkTest::SetUp();
        bcs.TunnelTCPIP_Winsock(&socket);
        auto& t = bcs.TunnelTCPIP();
        t.Enabled = true;
        t.IP = "192.0.2.7";
        t.PORTA = 4001;
        t.Comando = "#TUN#";
        // Every send is answered with this reply. The exchange stores it in its buffer but does
        // not take it as a frame.
        socket.setResponder([](std::string_view, pf::FakeSocket& s) { s.arrive("\x80OK\x81"); });
    }

    // The socket goes before the object it was handed to: take it back first.
    void TearDown() override { bcs.TunnelTCPIP_Winsock(nullptr); }

    // With the tunnel on and a socket handed over, the frame goes over TCP instead of the serial
    // port.
    bool exchange() { return Internals::Invia_Ricevi(bcs, kFrame, 2); }
};

TEST_F(Tunnel, Multi485SendsCommandAndFrameAndWaitsAFixedTime) {
    bcs.Multi485().Enabled = true;
    bcs.TIMEOUT_TX = 100;
    EXPECT_TRUE(exchange());
    EXPECT_EQ(socket.RemoteHost(), "192.0.2.7");
    EXPECT_EQ(socket.RemotePort(), 4001);
    ASSERT_EQ(socket.sent().size(), 1U);
    // The tunnel command and the frame go out together in a single send.
    EXPECT_EQ(socket.sent()[0], "#TUN#" + kFrame) << "one string";
    // In multi-drop the wait is fixed: TIMEOUT_TX 100 + 200 = 300 ms, after which the socket is
    // closed and TickCount is set to the closing time.
    EXPECT_EQ(elapsed(), 300) << "TIMEOUT_TX + 200 milliseconds";
    EXPECT_EQ(socket.State(), SocketState::Closed);
    EXPECT_EQ(bcs.TunnelTCPIP().TickCount, clock.nowMs());
    EXPECT_TRUE(port.written().empty()) << "the serial port is not used";
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(Tunnel, KeepsItsSocketAndLeavesAGapBetweenConnections) {
    bcs.Multi485().Enabled = true;
    // -190 + 200 gives an exchange of 10 ms.
    bcs.TIMEOUT_TX = -190; // a 10 ms exchange
    EXPECT_TRUE(exchange());
    const auto firstClose = bcs.TunnelTCPIP().TickCount;
    EXPECT_TRUE(exchange());
    EXPECT_EQ(socket.connects(), 2) << "the handed-over socket serves the next frame";
    EXPECT_EQ(socket.sent().size(), 2U);
    // The second connection starts at least 45 ms after the first one closed, and with its 10 ms
    // exchange this puts the next close at least 55 ms later.
    EXPECT_GE(bcs.TunnelTCPIP().TickCount - firstClose, 45 + 10);
}

TEST_F(Tunnel, ArrivingDataIsNotParsedSoTheWaitEndsByTimeOut) {
    bcs.TIMEOUT_TX = 100;
    EXPECT_FALSE(exchange());
    // Without multi-drop, data arriving from the gateway is never matched, so the wait runs 100 +
    // 200 = 300 steps of 10 ms, which is 3000 ms.
    EXPECT_EQ(elapsed(), 3000) << "TIMEOUT_TX + 200 steps";
    EXPECT_EQ(Internals::transport(bcs).m_BufferRx, "\x80OK\x81") << "data replaces the buffer";
    EXPECT_EQ(socket.State(), SocketState::Closed);
}

TEST_F(Tunnel, AbortClosesTheConnection) {
    // Abort raised 70 ms in ends the wait, closes the connection, clears the flag and stamps
    // TickCount.
    clock.callAt(kStart + 70, [this] { bcs.Abort = true; });
    EXPECT_FALSE(exchange());
    EXPECT_EQ(elapsed(), 70);
    EXPECT_FALSE(bcs.Abort);
    EXPECT_EQ(socket.State(), SocketState::Closed);
    EXPECT_EQ(bcs.TunnelTCPIP().TickCount, clock.nowMs());
}

TEST_F(Tunnel, RefusedConnectionClosesCleanly) {
    socket.setConnectOutcome(tessaro::platform::SocketError::ConnectionRefused);
    EXPECT_FALSE(exchange());
    // A refused connection leaves this tag on the socket, closes it and stamps TickCount, and
    // nothing is sent.
    EXPECT_EQ(socket.Tag(), "10061");
    EXPECT_EQ(socket.State(), SocketState::Closed);
    EXPECT_EQ(bcs.TunnelTCPIP().TickCount, clock.nowMs());
    EXPECT_TRUE(socket.sent().empty());
}

TEST_F(Tunnel, ConnectionThatNeverCompletesGivesUpAfterTwoSeconds) {
    // An outcome of -1 makes the connection never complete, so the exchange gives up after 2000 ms
    // and TickCount stays 0.
    socket.setConnectOutcome(-1);
    EXPECT_FALSE(exchange());
    EXPECT_EQ(elapsed(), 2000);
    EXPECT_EQ(bcs.TunnelTCPIP().TickCount, 0) << "not a refusal: nothing closed";
}

TEST_F(Tunnel, WithoutASocketTheSerialCarrierRuns) {
    // Without a socket the frame goes out on the serial port. The port is marked open, and the
    // hook that fails on unexpected writes is removed.
    bcs.TunnelTCPIP_Winsock(nullptr);
    bcs.Multi485().Enabled = true;
    port.setPortOpen(true);
    port.setOnUnexpected({});
    EXPECT_TRUE(exchange());
    EXPECT_EQ(port.written().size(), 1U);
}

// A real gateway on loopback, with the real socket, timer and clock.
class LoopbackTunnel : public ::testing::Test {
protected:
    void SetUp() override { testkit::ensureQtApp(); }
};

// Uses a real server on loopback together with the real socket and timer. The exchange returns
// after its 50 ms wait (-150 + 200), but the server reads through the event loop, so waitUntil
// gives the 3 command bytes and the frame up to 2000 ms to arrive.
TEST_F(LoopbackTunnel, FrameReachesTheGatewayAndARefusalIsRecognised) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    std::string atGateway;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [peer, &atGateway] {
            const QByteArray bytes = peer->readAll();
            atGateway.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        });
    });

    tessaro::platform::QtSocket socket;
    tessaro::platform::QtTimer timer;
    tessaro::clsBCS bcs;
    bcs.Timer_BCS(&timer);
    bcs.TunnelTCPIP_Winsock(&socket);
    bcs.TunnelTCPIP().Enabled = true;
    bcs.TunnelTCPIP().IP = "127.0.0.1";
    bcs.TunnelTCPIP().PORTA = server.serverPort();
    bcs.TunnelTCPIP().Comando = "GW:";
    bcs.Multi485().Enabled = true;
    bcs.TIMEOUT_TX = -150; // a 50 ms exchange
    EXPECT_TRUE(Internals::Invia_Ricevi(bcs, kFrame, 2));
    tessaro::platform::waitUntil([&] { return atGateway.size() == 3 + kFrame.size(); }, 2000);
    EXPECT_EQ(atGateway, "GW:" + kFrame);

    server.close();
    // Once the server is closed, the next connection is refused, and the real socket shows the
    // same tag and closed state as the fake one.
    EXPECT_FALSE(Internals::Invia_Ricevi(bcs, kFrame, 2));
    EXPECT_EQ(socket.Tag(), "10061");
    EXPECT_EQ(socket.State(), SocketState::Closed);
}

} // namespace
