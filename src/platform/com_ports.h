#pragma once
// COM numbers on Linux. COM n means, in this order:
//   1. the environment variable TESSARO_COMn when set and not empty
//      (e.g. TESSARO_COM5=/dev/serial/by-id/usb-FTDI_..._A10K1234-if00-port0);
//   2. the default /dev/ttyUSB(n-1) (COM1 = /dev/ttyUSB0).
// A person may also give a device path wherever a port is asked for.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::platform {

// The device path COM port means (port >= 1; other numbers give "").
std::string comDevicePath(int port);

// Where that mapping came from: "TESSARO_COM5" or "default".
std::string comDeviceSource(int port);

// "5", "COM5", "com5" -> 5; anything else -> nothing.
std::optional<int> parseComNumber(std::string_view text);

// A port given by a person: a COM number (see parseComNumber) or a device path
// (taken as it is). "" for empty text.
std::string resolvePortArgument(std::string_view text);

// A serial port present on this machine.
struct PresentPort {
    std::string path;         // "/dev/ttyUSB0"
    std::string byId;         // "/dev/serial/by-id/..." linking to it, or ""
    std::string description;  // adapter's product text, or ""
    std::string manufacturer; // or ""
    std::string serialNumber; // adapter's USB serial number, or ""
    std::optional<std::uint16_t> vendorId;  // USB vendor, when known
    std::optional<std::uint16_t> productId; // USB product, when known
};

// Serial ports present now, sorted by path.
std::vector<PresentPort> presentPorts();

} // namespace tessaro::platform
