#pragma once
// The serial-port control: what every serial line of the system (device link,
// USB link, test bench) needs from the platform. Protocol code talks to a port
// only through this interface, so a test swaps the line for a fake in one line.
//
// Contract shared by every implementation:
// - Errors while opening, closing or writing are swallowed; callers judge
//   success by PortOpen() afterwards and by the reply that arrives.
// - OnComm runs from the event loop (inside a pump of event_pump.h), never
//   inside the caller's own code, after every arrival of at least RThreshold()
//   bytes.
// - A line that fails while open (adapter unplugged, read or write error)
//   becomes closed: PortOpen() reads false and later opens fail.

#include "platform/port_error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tessaro::platform {

class SerialPortControl {
public:
    virtual ~SerialPortControl() = default;

    // CommPort: COM number (1 = COM1) resolved to a device by com_ports.h at
    // the next open. Setting it clears a device path given with setDevicePath.
    virtual void setCommPort(std::int16_t port) = 0;
    virtual std::int16_t CommPort() const = 0;

    // A device path given by a person instead of a COM number (e.g. a
    // /dev/serial/by-id name); "" = resolve CommPort. Applies to the next open.
    virtual void setDevicePath(std::string path) = 0;
    // The device the next (or current) open uses.
    virtual std::string DevicePath() const = 0;

    // Settings: "baud,parity,data,stop" (e.g. "38400,n,8,1"), applied at once
    // when open, else at the next open. Returns false and keeps the previous
    // settings when the text does not parse. Initial "9600,n,8,1".
    virtual bool setSettings(std::string_view text) = 0;
    virtual std::string Settings() const = 0;

    // OutBufferSize: bytes a single Output may hold (initial 512). A longer
    // write is still sent whole; the size is kept for callers that read it.
    virtual void setOutBufferSize(std::int32_t bytes) = 0;
    virtual std::int32_t OutBufferSize() const = 0;

    // RThreshold: OnComm follows every arrival of at least this many bytes;
    // 0 turns receive notifications off (initial 0).
    virtual void setRThreshold(std::int16_t bytes) = 0;
    virtual std::int16_t RThreshold() const = 0;

    // PortOpen written: opens or closes; failures are swallowed (see
    // lastOpenError). Opening discards input already pending.
    virtual void setPortOpen(bool open) = 0;
    // PortOpen read: true only while the port is really open.
    virtual bool PortOpen() const = 0;

    // Output: writes bytes (one char per byte) in order, unchanged. Ignored
    // when the port is closed; a write error closes the port.
    virtual void Output(std::string_view bytes) = 0;

    // Input: every byte received and not yet read (possibly ""), removed from
    // the input.
    virtual std::string Input() = 0;

    // OnComm: the receive notification; an empty function removes it.
    virtual void setOnComm(std::function<void()> handler) = 0;

    // Why the last open failed, or why an open port closed by itself
    // (kind None after a successful open).
    virtual PortError lastOpenError() const = 0;
};

} // namespace tessaro::platform
