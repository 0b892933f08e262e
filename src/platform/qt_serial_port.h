#pragma once
// The serial-port control on QSerialPort (a QCoreApplication must exist).
//
// On open the modem lines are set to a fixed state: DTR raised and RTS
// dropped. Linux raises both by itself; RTS low keeps RS-485 adapters that
// drive their transmitter from RTS in receive mode between writes, and DTR
// high is what devices powered or reset from DTR expect while the link runs.
// No flow control. Pending input is discarded after open with the port's own
// clear.

#include "platform/serial_port.h"

#include <memory>

namespace tessaro::platform {

class QtSerialPort final : public SerialPortControl {
public:
    QtSerialPort();
    ~QtSerialPort() override;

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
    void setPortOpen(bool open) override;
    bool PortOpen() const override;
    void Output(std::string_view bytes) override;
    std::string Input() override;
    void setOnComm(std::function<void()> handler) override;
    PortError lastOpenError() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaro::platform
