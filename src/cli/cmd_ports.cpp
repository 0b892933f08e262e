// tessaro ports: which device each COM number means here, and the serial
// ports present, so a person with several identical adapters can pin each
// one with TESSARO_COMn=/dev/serial/by-id/....

#include "cli/command.h"
#include "platform/com_ports.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace {

namespace platform = tessaro::platform;

// comEntries probes COM1 through this number.
constexpr int kListedComPorts = 20;

constexpr const char* kUsage =
    "Usage: tessaro ports [--json]\n"
    "Lists COM1..COM20 with the device each means on this machine, then the serial\n"
    "ports present (device, /dev/serial/by-id name, description, USB vendor:product\n"
    "and serial number where known).\n"
    "COM n means the device named by the environment variable TESSARO_COMn when it\n"
    "is set (a /dev/serial/by-id path keeps the name stable), else /dev/ttyUSB<n-1>.\n";

// Follows symlinks such as /dev/serial/by-id links to the real device. It returns "" when the path
// cannot be resolved, and that "" serves both as the presence test and as the comparison key.
std::string canonical(const std::string& path) {
    std::error_code ec;
    auto c = std::filesystem::canonical(path, ec);
    return ec ? std::string() : c.string();
}

// Four lowercase hex digits, zero-padded: 0x403 gives "0403". Eight bytes hold the digits and the
// terminator.
std::string hex4(std::uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", v);
    return text;
}

// source is the text comDeviceSource gives for the port. present is true when the device path
// resolves.
struct ComEntry {
    int port;
    std::string device;
    std::string source;
    bool present;
};

std::vector<ComEntry> comEntries() {
    std::vector<ComEntry> entries;
    for (int n = 1; n <= kListedComPorts; ++n) {
        const std::string device = platform::comDevicePath(n);
        entries.push_back({n, device, platform::comDeviceSource(n), !canonical(device).empty()});
    }
    return entries;
}

// "COM3" (or "COM3, COM7") for a present port that COM numbers point to.
std::string comNamesFor(const platform::PresentPort& p, const std::vector<ComEntry>& entries) {
    std::string names;
    const std::string target = canonical(p.path);
    for (const auto& e : entries) {
        if (!e.present || canonical(e.device) != target) continue;
        names += (names.empty() ? "COM" : ", COM") + std::to_string(e.port);
    }
    return names;
}

QJsonObject toJson(const platform::PresentPort& p, const std::string& comNames) {
    QJsonObject o{{"path", QString::fromStdString(p.path)},
                  {"byId", QString::fromStdString(p.byId)},
                  {"description", QString::fromStdString(p.description)},
                  {"manufacturer", QString::fromStdString(p.manufacturer)},
                  {"serialNumber", QString::fromStdString(p.serialNumber)},
                  {"comPorts", QString::fromStdString(comNames)}};
    // vendorId and productId keys appear only when known, while the string fields are always
    // present, possibly empty.
    if (p.vendorId) o["vendorId"] = QString::fromStdString(hex4(*p.vendorId));
    if (p.productId) o["productId"] = QString::fromStdString(hex4(*p.productId));
    return o;
}

// Every argument must be --json or a help flag. Help wins only if no other argument comes before
// it, and a repeated --json is harmless.
int runPorts(const tessaro::cli::Args& args) {
    bool json = false;
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return tessaro::cli::kOk;
        }
        if (a != "--json") {
            std::cerr << kUsage;
            return tessaro::cli::kUsage;
        }
        json = true;
    }
    const auto entries = comEntries();
    const auto present = platform::presentPorts();

    // Listing never fails, so both forms exit 0.
    if (json) {
        QJsonArray com;
        for (const auto& e : entries)
            com.append(QJsonObject{{"port", e.port},
                                   {"device", QString::fromStdString(e.device)},
                                   {"source", QString::fromStdString(e.source)},
                                   {"present", e.present}});
        QJsonArray ports;
        for (const auto& p : present) ports.append(toJson(p, comNamesFor(p, entries)));
        const QJsonObject root{{"comPorts", com}, {"presentPorts", ports}};
        std::cout << QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
        return tessaro::cli::kOk;
    }

    std::cout << "COM ports:\n";
    for (const auto& e : entries) {
        std::string name = "COM" + std::to_string(e.port);
        // Pads the name to seven columns. "COM20", the longest name, is five characters, so the
        // width never underflows.
        std::cout << "  " << name << std::string(7 - name.size(), ' ') << e.device << "  (" << e.source
                  << (e.present ? ", present" : ", absent") << ")\n";
    }
    std::cout << "\nSerial ports present:\n";
    if (present.empty()) std::cout << "  (none)\n";
    for (const auto& p : present) {
        std::cout << "  " << p.path;
        if (const auto names = comNamesFor(p, entries); !names.empty()) std::cout << "  = " << names;
        std::cout << '\n';
        if (!p.byId.empty()) std::cout << "      by-id: " << p.byId << '\n';
        // Printed when either field is set, so a manufacturer alone gives a line starting with a
        // space.
        if (!p.description.empty() || !p.manufacturer.empty())
            std::cout << "      " << p.description << (p.manufacturer.empty() ? "" : " (" + p.manufacturer + ")") << '\n';
        if (p.vendorId || p.productId || !p.serialNumber.empty()) {
            std::cout << "      USB";
            // vendor:product appears only when both are known; otherwise the line holds "USB" and
            // any serial number.
            if (p.vendorId && p.productId) std::cout << ' ' << hex4(*p.vendorId) << ':' << hex4(*p.productId);
            if (!p.serialNumber.empty()) std::cout << " serial " << p.serialNumber;
            std::cout << '\n';
        }
    }
    return tessaro::cli::kOk;
}

const tessaro::cli::Registration reg{"ports", "list what COM1..COM20 mean here and the serial ports present", runPorts};

} // namespace
