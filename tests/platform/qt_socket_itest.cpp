// The socket control against real loopback endpoints started by the test.

#include "platform/event_pump.h"
#include "platform/qt_socket.h"
#include "testkit/qt_app.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

namespace platform = tessaro::platform;
namespace SocketState = platform::SocketState;

namespace {

// Fixture holding one QtSocket plus what its callbacks collected; each test first makes sure a Qt
// application object exists.
class LoopbackSocket : public ::testing::Test {
protected:
    void SetUp() override { testkit::ensureQtApp(); }

    platform::QtSocket socket;
    std::string received;
    std::int32_t lastError = 0;

    // Hooks the callbacks: arriving data is read out with GetData and appended to received, and
    // each error number is kept; a refused connection also writes its number into the socket's
    // tag, so a test can see that the handler ran.
    void listen() {
        socket.setOnDataArrival([this](std::int32_t) { received += socket.GetData(); });
        socket.setOnError([this](std::int32_t number, const std::string&) {
            lastError = number;
            if (number == platform::SocketError::ConnectionRefused) socket.setTag("10061");
        });
    }
};

TEST_F(LoopbackSocket, TcpEchoThroughALocalServer) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The server echoes every chunk it reads back to the sender with an echo: prefix.
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [peer] { peer->write("echo:" + peer->readAll()); });
    });
    listen();
    socket.setRemoteHost("127.0.0.1");
    socket.setRemotePort(server.serverPort());
    socket.Connect();
    EXPECT_TRUE(platform::waitUntil([&] { return socket.State() == SocketState::Connected; }, 2000));
    // The payload holds a NUL and a 0xFF byte, with an explicit length of 5 so the string is not
    // cut at the NUL; the reply is the 5 prefix bytes plus those 5.
    socket.SendData(std::string("\x02hi\x00\xff", 5));
    EXPECT_TRUE(platform::waitUntil([&] { return received.size() == 10; }, 2000));
    EXPECT_EQ(received, std::string("echo:\x02hi\x00\xff", 10));
    socket.Close();
    EXPECT_EQ(socket.State(), SocketState::Closed);
}

TEST_F(LoopbackSocket, RefusedConnectionIsError10061) {
    // A server is bound only to obtain a free port and is destroyed at the end of the block, so a
    // connect there is refused.
    quint16 freePort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        freePort = probe.serverPort();
    }
    listen();
    socket.setRemoteHost("127.0.0.1");
    socket.setRemotePort(freePort);
    socket.Connect();
    EXPECT_TRUE(platform::waitUntil([&] { return socket.State() == SocketState::Error; }, 2000));
    // The refusal is expected as error number 10061, and the tag set by the handler proves the
    // callback ran.
    EXPECT_EQ(lastError, 10061);
    EXPECT_EQ(socket.Tag(), "10061");
    socket.Close();
    EXPECT_EQ(socket.State(), SocketState::Closed);
}

TEST_F(LoopbackSocket, UdpBindSendAndReceive) {
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost));
    listen();
    socket.setProtocol(platform::SocketProtocol::UDP);
    socket.setRemoteHost("127.0.0.1");
    socket.setRemotePort(peer.localPort());
    // Local port 0 lets the system choose; LocalPort() afterwards must return the real port,
    // because the peer replies to it.
    socket.setLocalPort(0);
    socket.Bind();
    ASSERT_EQ(socket.State(), SocketState::Open);
    socket.SendData("ping");
    ASSERT_TRUE(platform::waitUntil([&] { return peer.hasPendingDatagrams(); }, 2000));
    const QNetworkDatagram d = peer.receiveDatagram();
    EXPECT_EQ(d.data(), "ping");
    peer.writeDatagram("pong", QHostAddress::LocalHost, static_cast<quint16>(socket.LocalPort()));
    EXPECT_TRUE(platform::waitUntil([&] { return received == "pong"; }, 2000));
}

} // namespace
