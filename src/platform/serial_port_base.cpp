/*
 * Implements the stored properties of the serial-port base and its guarded receive notification.
 * Only a settings change reaches back into the subclass, through applySettings, and only while the
 * port is open.
 */
#include "platform/serial_port_base.h"

#include "platform/com_ports.h"

namespace tessaro::platform {

void SerialPortBase::setCommPort(std::int16_t port) {
    port_ = port;
    devicePath_.clear();
}

std::int16_t SerialPortBase::CommPort() const { return port_; }

void SerialPortBase::setDevicePath(std::string path) { devicePath_ = std::move(path); }

// With no path set, the COM number is turned into a device path on each call, so a later CommPort
// change is picked up.
std::string SerialPortBase::DevicePath() const { return devicePath_.empty() ? comDevicePath(port_) : devicePath_; }

bool SerialPortBase::setSettings(std::string_view text) {
    auto parsed = parseSerialSettings(text);
    if (!parsed) return false;
    settings_ = *parsed;
    if (PortOpen()) applySettings();
    return true;
}

std::string SerialPortBase::Settings() const { return formatSerialSettings(settings_); }

void SerialPortBase::setOutBufferSize(std::int32_t bytes) { outBufferSize_ = bytes; }

std::int32_t SerialPortBase::OutBufferSize() const { return outBufferSize_; }

void SerialPortBase::setRThreshold(std::int16_t bytes) { rThreshold_ = bytes; }

std::int16_t SerialPortBase::RThreshold() const { return rThreshold_; }

void SerialPortBase::setOnComm(std::function<void()> handler) { onComm_ = std::move(handler); }

bool SerialPortBase::notifyReceived(std::size_t bytesWaiting) {
    if (inOnComm_) return false;
    // Example: with threshold 4, 3 bytes waiting raise nothing and still return true, while 4
    // bytes raise OnComm once.
    if (onComm_ && rThreshold_ > 0 && bytesWaiting >= static_cast<std::size_t>(rThreshold_)) {
        inOnComm_ = true;
        // A copy: the handler may replace itself.
        auto handler = onComm_;
        handler();
        inOnComm_ = false;
    }
    return true;
}

} // namespace tessaro::platform
