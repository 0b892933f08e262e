#include "platform/qt_socket.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

namespace tessaro::platform {

namespace {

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

struct QtSocket::Impl {
    QTcpSocket tcp;
    QUdpSocket udp;
    std::string remoteHost;
    std::int32_t remotePort = 0;
    std::int32_t localPort = 0;
    SocketProtocol protocol = SocketProtocol::TCP;
    std::int16_t state = SocketState::Closed;
    std::string tag;
    std::string datagrams; // UDP data received and not yet read
    std::function<void(std::int32_t)> onDataArrival;
    std::function<void(std::int32_t, const std::string&)> onError;

    void fail(std::int32_t number, const QString& text) {
        state = SocketState::Error;
        if (onError) onError(number, text.toStdString());
    }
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
    QObject::connect(&d.tcp, &QTcpSocket::errorOccurred, [&d](QAbstractSocket::SocketError error) {
        if (d.state == SocketState::Closed) return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            d.state = SocketState::Closing;
            return;
        }
        d.fail(errorNumber(error), d.tcp.errorString());
    });
    QObject::connect(&d.tcp, &QTcpSocket::readyRead, [&d] {
        if (d.onDataArrival) d.onDataArrival(static_cast<std::int32_t>(d.tcp.bytesAvailable()));
    });
    QObject::connect(&d.udp, &QUdpSocket::readyRead, [&d] {
        while (d.udp.hasPendingDatagrams()) {
            const QByteArray data = d.udp.receiveDatagram().data();
            d.datagrams.append(data.constData(), static_cast<std::size_t>(data.size()));
        }
        if (d.onDataArrival && !d.datagrams.empty()) d.onDataArrival(static_cast<std::int32_t>(d.datagrams.size()));
    });
    QObject::connect(&d.udp, &QUdpSocket::errorOccurred, [&d](QAbstractSocket::SocketError error) {
        if (d.state == SocketState::Closed) return;
        d.fail(errorNumber(error), d.udp.errorString());
    });
}

QtSocket::~QtSocket() {
    impl_->state = SocketState::Closed;
    impl_->tcp.abort();
    impl_->udp.abort();
}

void QtSocket::setRemoteHost(std::string host) { impl_->remoteHost = std::move(host); }
std::string QtSocket::RemoteHost() const { return impl_->remoteHost; }
void QtSocket::setRemotePort(std::int32_t port) { impl_->remotePort = port; }
std::int32_t QtSocket::RemotePort() const { return impl_->remotePort; }
void QtSocket::setLocalPort(std::int32_t port) { impl_->localPort = port; }
std::int32_t QtSocket::LocalPort() const { return impl_->localPort; }

void QtSocket::setProtocol(SocketProtocol protocol) {
    if (protocol == impl_->protocol) return;
    Close();
    impl_->protocol = protocol;
}

SocketProtocol QtSocket::Protocol() const { return impl_->protocol; }
std::int16_t QtSocket::State() const { return impl_->state; }
void QtSocket::setTag(std::string tag) { impl_->tag = std::move(tag); }
std::string QtSocket::Tag() const { return impl_->tag; }

void QtSocket::Connect() {
    if (impl_->protocol != SocketProtocol::TCP) return;
    Close();
    const QString host = QString::fromStdString(impl_->remoteHost);
    impl_->state = QHostAddress(host).isNull() ? SocketState::ResolvingHost : SocketState::Connecting;
    impl_->tcp.connectToHost(host, static_cast<quint16>(impl_->remotePort));
}

void QtSocket::Bind() {
    if (impl_->protocol != SocketProtocol::UDP) return;
    Close();
    if (impl_->udp.bind(QHostAddress::AnyIPv4, static_cast<quint16>(impl_->localPort))) {
        impl_->state = SocketState::Open;
        impl_->localPort = impl_->udp.localPort();
    } else {
        impl_->fail(errorNumber(impl_->udp.error()), impl_->udp.errorString());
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
        impl_->udp.writeDatagram(data, addressOf(impl_->remoteHost), static_cast<quint16>(impl_->remotePort));
    }
}

std::string QtSocket::GetData() {
    if (impl_->protocol == SocketProtocol::UDP) return std::exchange(impl_->datagrams, {});
    const QByteArray data = impl_->tcp.readAll();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

void QtSocket::setOnDataArrival(std::function<void(std::int32_t)> handler) {
    impl_->onDataArrival = std::move(handler);
}

void QtSocket::setOnError(std::function<void(std::int32_t, const std::string&)> handler) {
    impl_->onError = std::move(handler);
}

} // namespace tessaro::platform
