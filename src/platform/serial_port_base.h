#pragma once
// The stored properties every serial-port control shares (port, device path,
// settings, buffer size, threshold, receive handler), so an implementation
// only supplies the line itself: open/close, write, read, failure reason.

#include "platform/serial_port.h"
#include "platform/serial_settings.h"

#include <cstddef>

namespace tessaro::platform {

class SerialPortBase : public SerialPortControl {
public:
    void setCommPort(std::int16_t port) override;
    std::int16_t CommPort() const override;
    void setDevicePath(std::string path) override;
    std::string DevicePath() const override;
    bool setSettings(std::string_view text) override;
    std::string Settings() const override;
    void setOutBufferSize(std::int32_t bytes) override;
    std::int32_t OutBufferSize() const override;
    void setRThreshold(std::int16_t bytes) override;
    std::int16_t RThreshold() const override;
    void setOnComm(std::function<void()> handler) override;

    // The parsed settings in force.
    const SerialSettings& lineSettings() const { return settings_; }

protected:
    // Called after the settings changed while the port is open.
    virtual void applySettings() {}
    // Raises OnComm when at least RThreshold bytes wait (threshold 0: never).
    // Returns false when called from inside OnComm itself (a handler that
    // pumps events): the notification is not nested, the caller repeats it
    // later.
    bool notifyReceived(std::size_t bytesWaiting);

private:
    std::int16_t port_ = 1;
    std::string devicePath_;
    SerialSettings settings_;
    std::int32_t outBufferSize_ = 512;
    std::int16_t rThreshold_ = 0;
    std::function<void()> onComm_;
    bool inOnComm_ = false;
};

} // namespace tessaro::platform
