/*
 * Implements the socket control with a Qt TCP socket and a Qt UDP socket held together in a heap
 * Impl, and the Protocol property chooses which one the calls use. Qt signals feed lambdas that
 * move the shared state code and raise the base class's notifications from the event loop. TCP
 * data waits inside the Qt socket until GetData reads it, while UDP datagrams are drained at once
 * into a byte buffer. Close and the destructor set the state to Closed before aborting, and the
 * error handlers take that as a cue to stay silent.
 */
#include "platform/qt_socket.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

namespace tessaro::platform {

namespace {

// Maps a Qt socket error to a SocketError number for the error notification; any kind not listed
// here, such as a proxy or SSL error, falls to Other.
std::int32_t errorNumber(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return SocketError::ConnectionRefused;
    case QAbstractSocket::HostNotFoundError: return SocketError::HostNotFound;
    case QAbstractSocket::SocketTimeoutError: return SocketError::TimedOut;
    case QAbstractSocket::AddressInUseError: return SocketError::AddressInUse;
    case QAbstractSocket::RemoteHostClosedError: return SocketError::ConnectionReset;
    case QAbstractSocket::NetworkError: return SocketError::HostUnreachable;
    default: return SocketError::Other;
    }
}

// A dotted address is used as it is; a name is looked up (blocking, as the
// datagram must leave now).
QHostAddress addressOf(const std::string& host) {
    QHostAddress address(QString::fromStdString(host));
    if (!address.isNull()) return address;
    const QHostInfo info = QHostInfo::fromName(QString::fromStdString(host));
    return info.addresses().isEmpty() ? QHostAddress() : info.addresses().first();
}

} // namespace

// The lambdas capture a reference to this heap block, which keeps its address for the control's
// whole life, and their connections end when the sockets inside it are destroyed.
struct QtSocket::Impl {
    QTcpSocket tcp;
    QUdpSocket udp;
    SocketProtocol protocol = SocketProtocol::TCP;
    std::int16_t state = SocketState::Closed;
    std::string datagrams; // UDP data received and not yet read
};

QtSocket::QtSocket() : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    QObject::connect(&d.tcp, &QTcpSocket::connected, [&d] { d.state = SocketState::Connected; });
    QObject::connect(&d.tcp, &QTcpSocket::hostFound, [&d] {
        if (d.state == SocketState::ResolvingHost) d.state = SocketState::Connecting;
    });
    QObject::connect(&d.tcp, &QTcpSocket::disconnected, [&d] {
        // The peer closed: the owner still has to Close, as with the original control.
        if (d.state == SocketState::Connected) d.state = SocketState::Closing;
    });
    QObject::connect(&d.tcp, &QTcpSocket::errorOccurred, [this, &d](QAbstractSocket::SocketError error) {
        // A Closed state means Close or the destructor is aborting the socket, so errors raised by
        // that abort are not reported; a remote close becomes Closing, as a clean disconnect does,
        // with no notification.
        if (d.state == SocketState::Closed) return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            d.state = SocketState::Closing;
            return;
        }
        d.state = SocketState::Error;
        raiseError(errorNumber(error), d.tcp.errorString().toStdString());
    });
    // bytesAvailable counts every unread byte, so bytesTotal also includes data an earlier
    // notification announced that GetData has not taken yet.
    QObject::connect(&d.tcp, &QTcpSocket::readyRead,
                     [this, &d] { raiseDataArrival(static_cast<std::int32_t>(d.tcp.bytesAvailable())); });
    QObject::connect(&d.udp, &QUdpSocket::readyRead, [this, &d] {
        while (d.udp.hasPendingDatagrams()) {
            const QByteArray data = d.udp.receiveDatagram().data();
            d.datagrams.append(data.constData(), static_cast<std::size_t>(data.size()));
        }
        // The count is the whole unread buffer: with 10 bytes still unread and a new 5-byte
        // datagram, the handler gets 15. Datagram boundaries are not kept in the buffer.
        if (!d.datagrams.empty()) raiseDataArrival(static_cast<std::int32_t>(d.datagrams.size()));
    });
    QObject::connect(&d.udp, &QUdpSocket::errorOccurred, [this, &d](QAbstractSocket::SocketError error) {
        if (d.state == SocketState::Closed) return;
        d.state = SocketState::Error;
        raiseError(errorNumber(error), d.udp.errorString().toStdString());
    });
}

QtSocket::~QtSocket() {
    impl_->state = SocketState::Closed;
    impl_->tcp.abort();
    impl_->udp.abort();
}

void QtSocket::setProtocol(SocketProtocol protocol) {
    if (protocol == impl_->protocol) return;
    Close();
    impl_->protocol = protocol;
}

SocketProtocol QtSocket::Protocol() const { return impl_->protocol; }
std::int16_t QtSocket::State() const { return impl_->state; }

void QtSocket::Connect() {
    if (impl_->protocol != SocketProtocol::TCP) return;
    Close();
    const QString host = QString::fromStdString(RemoteHost());
    impl_->state = QHostAddress(host).isNull() ? SocketState::ResolvingHost : SocketState::Connecting;
    impl_->tcp.connectToHost(host, static_cast<quint16>(RemotePort()));
}

void QtSocket::Bind() {
    if (impl_->protocol != SocketProtocol::UDP) return;
    Close();
    // Binds on every IPv4 interface; with LocalPort 0 the system chooses a port, and the chosen
    // port is written back so that LocalPort reports it.
    if (impl_->udp.bind(QHostAddress::AnyIPv4, static_cast<quint16>(LocalPort()))) {
        impl_->state = SocketState::Open;
        setLocalPort(impl_->udp.localPort());
    } else {
        impl_->state = SocketState::Error;
        raiseError(errorNumber(impl_->udp.error()), impl_->udp.errorString().toStdString());
    }
}

void QtSocket::Close() {
    impl_->state = SocketState::Closed;
    impl_->tcp.abort();
    impl_->udp.abort();
    impl_->datagrams.clear();
}

void QtSocket::SendData(std::string_view bytes) {
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (impl_->protocol == SocketProtocol::TCP) {
        if (impl_->state != SocketState::Connected) return;
        impl_->tcp.write(data);
        impl_->tcp.flush();
    } else {
        if (impl_->state != SocketState::Open) return;
        // The remote end is resolved on every send, so a host name costs one blocking lookup per
        // datagram.
        impl_->udp.writeDatagram(data, addressOf(RemoteHost()), static_cast<quint16>(RemotePort()));
    }
}

std::string QtSocket::GetData() {
    if (impl_->protocol == SocketProtocol::UDP) return std::exchange(impl_->datagrams, {});
    const QByteArray data = impl_->tcp.readAll();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

} // namespace tessaro::platform
