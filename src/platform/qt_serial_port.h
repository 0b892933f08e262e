#pragma once
// The serial-port control on QSerialPort (a QCoreApplication must exist).
//
// On open the modem lines are set to a fixed state: DTR raised and RTS
// dropped. Linux raises both by itself; RTS low keeps RS-485 adapters that
// drive their transmitter from RTS in receive mode between writes, and DTR
// high is what devices powered or reset from DTR expect while the link runs.
// No flow control. Pending input is discarded after open with the port's own
// clear.

#include "platform/serial_port_base.h"

#include <memory>

namespace tessaro::platform {

class QtSerialPort final : public SerialPortBase {
public:
    QtSerialPort();
    ~QtSerialPort() override;

    void setPortOpen(bool open) override;
    bool PortOpen() const override;
    void Output(std::string_view bytes) override;
    std::string Input() override;
    PortError lastOpenError() const override;

private:
    void applySettings() override;
    void notifyAvailable();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaro::platform
