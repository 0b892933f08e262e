/*
 * Maps COM numbers to Linux serial device paths and lists the serial ports present. A number n
 * first uses the environment variable TESSARO_COMn, then /dev/ttyUSB(n-1). parseComNumber takes an
 * optional case-insensitive "COM" prefix before a number in 1..255, and resolvePortArgument passes
 * any other text through unchanged. presentPorts asks Qt for the available ports and adds the
 * /dev/serial/by-id link that resolves to each one.
 */
#include "platform/com_ports.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace tessaro::platform {

namespace {

std::string overrideVariable(int port) { return "TESSARO_COM" + std::to_string(port); }

const char* overrideValue(int port) {
    const char* value = std::getenv(overrideVariable(port).c_str());
    // An empty variable counts as unset, so the default device applies.
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The /dev/serial/by-id link that points to device, or "".
std::string byIdLinkFor(const std::string& device) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = "/dev/serial/by-id";
    if (!fs::is_directory(dir, ec)) return {};
    // Both sides are resolved through symlinks, so a by-id link compares equal to the device it
    // points to. The first match in directory order wins.
    const fs::path target = fs::weakly_canonical(device, ec);
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::error_code e2;
        if (fs::weakly_canonical(entry.path(), e2) == target) return entry.path().string();
    }
    return {};
}

} // namespace

std::string comDevicePath(int port) {
    if (port < 1) return {};
    if (const char* value = overrideValue(port)) return value;
    // The device index is one lower than the COM number, so port 3 gives /dev/ttyUSB2.
    return "/dev/ttyUSB" + std::to_string(port - 1);
}

std::string comDeviceSource(int port) {
    if (port < 1) return {};
    return overrideValue(port) != nullptr ? overrideVariable(port) : "default";
}

std::optional<int> parseComNumber(std::string_view text) {
    // The prefix is stripped only when something follows it, so "COM" alone stays whole and then
    // fails to parse.
    if (text.size() > 3 && std::toupper(static_cast<unsigned char>(text[0])) == 'C' &&
        std::toupper(static_cast<unsigned char>(text[1])) == 'O' &&
        std::toupper(static_cast<unsigned char>(text[2])) == 'M')
        text.remove_prefix(3);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters reject the whole text. For example, "com12x" parses 12, stops at 'x' and
    // gives nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 255)
        return std::nullopt;
    return value;
}

std::string resolvePortArgument(std::string_view text) {
    if (auto n = parseComNumber(text)) return comDevicePath(*n);
    return std::string(text);
}

std::vector<PresentPort> presentPorts() {
    std::vector<PresentPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PresentPort p;
        p.path = info.systemLocation().toStdString();
        p.byId = byIdLinkFor(p.path);
        p.description = info.description().toStdString();
        p.manufacturer = info.manufacturer().toStdString();
        p.serialNumber = info.serialNumber().toStdString();
        if (info.hasVendorIdentifier()) p.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier()) p.productId = info.productIdentifier();
        ports.push_back(std::move(p));
    }
    // Paths are compared as strings, so /dev/ttyUSB10 sorts before /dev/ttyUSB2.
    std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return ports;
}

} // namespace tessaro::platform
