#include "platform/qt_serial_port.h"


#include <QSerialPort>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tessaro::platform {

namespace {

QSerialPort::Parity toQt(SerialSettings::Parity p) {
    switch (p) {
    case SerialSettings::Parity::None: return QSerialPort::NoParity;
    case SerialSettings::Parity::Even: return QSerialPort::EvenParity;
    case SerialSettings::Parity::Odd: return QSerialPort::OddParity;
    case SerialSettings::Parity::Mark: return QSerialPort::MarkParity;
    case SerialSettings::Parity::Space: return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(SerialSettings::StopBits s) {
    switch (s) {
    case SerialSettings::StopBits::One: return QSerialPort::OneStop;
    case SerialSettings::StopBits::OneAndHalf: return QSerialPort::OneAndHalfStop;
    case SerialSettings::StopBits::Two: return QSerialPort::TwoStop;
    }
    return QSerialPort::OneStop;
}

// Qt folds several OS failures into one error kind (busy and forbidden are
// both PermissionError), so the reason is read from the device file itself.
// access() touches no modem line, unlike a trial open.
PortError diagnoseOpenFailure(const std::string& device, const QSerialPort& port) {
    PortError e;
    e.device = device;
    if (::access(device.c_str(), F_OK) != 0) {
        e.kind = PortError::Kind::NoSuchDevice;
        e.reason = std::strerror(ENOENT);
    } else if (::access(device.c_str(), R_OK | W_OK) != 0) {
        const int err = errno;
        e.kind = err == EACCES || err == EPERM ? PortError::Kind::PermissionDenied : PortError::Kind::Other;
        e.reason = std::strerror(err);
    } else if (port.error() == QSerialPort::PermissionError) {
        e.kind = PortError::Kind::Busy;
        e.reason = std::strerror(EBUSY);
    } else if (port.error() == QSerialPort::DeviceNotFoundError) {
        e.kind = PortError::Kind::NoSuchDevice;
        e.reason = port.errorString().toStdString();
    } else {
        e.kind = PortError::Kind::Other;
        e.reason = port.errorString().toStdString();
    }
    return e;
}

} // namespace

struct QtSerialPort::Impl {
    QSerialPort port;
    bool failed = false; // the line broke while open; closing is queued
    PortError lastError;

    void applySettings(const SerialSettings& settings) {
        port.setBaudRate(settings.baud);
        port.setParity(toQt(settings.parity));
        port.setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits));
        port.setStopBits(toQt(settings.stopBits));
        port.setFlowControl(QSerialPort::NoFlowControl);
    }

    void open(const std::string& path, const SerialSettings& settings) {
        failed = false;
        port.setPortName(QString::fromStdString(path));
        applySettings(settings);
        if (!port.open(QIODevice::ReadWrite)) {
            lastError = diagnoseOpenFailure(path, port);
            return;
        }
        // Pseudo-terminals refuse modem-line requests; that is harmless.
        port.setDataTerminalReady(true);
        port.setRequestToSend(false);
        port.clear(QSerialPort::Input);
        port.clearError();
        lastError = {};
    }

    void lineBroke(const QString& why) {
        if (failed || !port.isOpen()) return;
        failed = true;
        lastError = {PortError::Kind::Unplugged, port.portName().toStdString(), why.toStdString()};
        // Closing inside Qt's own notification is not safe; PortOpen() reads
        // false from now on anyway.
        QTimer::singleShot(0, &port, [this] {
            if (failed) port.close();
        });
    }
};

QtSerialPort::QtSerialPort() : impl_(std::make_unique<Impl>()) {
    QObject::connect(&impl_->port, &QSerialPort::readyRead, [this] { notifyAvailable(); });
    QObject::connect(&impl_->port, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError error) {
        switch (error) {
        case QSerialPort::ResourceError:
        case QSerialPort::ReadError:
        case QSerialPort::WriteError:
        case QSerialPort::DeviceNotFoundError: impl_->lineBroke(impl_->port.errorString()); break;
        default: break; // e.g. modem lines on a pseudo-terminal
        }
    });
}

QtSerialPort::~QtSerialPort() {
    if (impl_->port.isOpen()) impl_->port.close();
}

void QtSerialPort::notifyAvailable() {
    if (impl_->failed || !impl_->port.isOpen()) return;
    // Qt does not nest readyRead: bytes that arrive while OnComm runs (a
    // handler that pumps events) are announced once it has returned.
    const auto before = impl_->port.bytesAvailable();
    if (!notifyReceived(static_cast<std::size_t>(before))) return;
    const auto after = impl_->port.bytesAvailable();
    if (after > 0 && after != before) QTimer::singleShot(0, &impl_->port, [this] { notifyAvailable(); });
}

void QtSerialPort::applySettings() { impl_->applySettings(lineSettings()); }

void QtSerialPort::setPortOpen(bool open) {
    if (open) {
        if (impl_->port.isOpen()) {
            if (!impl_->failed) return;
            impl_->port.close();
        }
        impl_->open(DevicePath(), lineSettings());
    } else if (impl_->port.isOpen()) {
        impl_->port.close();
        impl_->failed = false;
    }
}

bool QtSerialPort::PortOpen() const { return impl_->port.isOpen() && !impl_->failed; }

void QtSerialPort::Output(std::string_view bytes) {
    if (!PortOpen() || bytes.empty()) return;
    if (impl_->port.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) return;
    // Start sending now rather than at the next pump: a round trip is short.
    impl_->port.flush();
}

std::string QtSerialPort::Input() {
    if (!impl_->port.isOpen()) return {};
    const QByteArray data = impl_->port.readAll();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

PortError QtSerialPort::lastOpenError() const { return impl_->lastError; }

} // namespace tessaro::platform
