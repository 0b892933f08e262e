/*
 * Builds the operator-facing line for a PortError, adding a hint for some kinds; for permission
 * failures it names the group owning the device file.
 */
#include "platform/port_error.h"

#include <grp.h>
#include <sys/stat.h>

namespace tessaro::platform {

namespace {

// The group that owns the device file, usually "dialout"; "" if unknown.
std::string owningGroup(const std::string& device) {
    struct stat st {};
    // An empty path or a failed stat gives "", so the caller falls back to a default group.
    if (device.empty() || ::stat(device.c_str(), &st) != 0) return {};
    const group* g = ::getgrgid(st.st_gid);
    // The group id may have no entry, and the lookup then gives null.
    return g != nullptr && g->gr_name != nullptr ? g->gr_name : std::string();
}

} // namespace

std::string PortError::describe() const {
    if (kind == Kind::None) return {};
    // Example: kind Busy, device "/dev/ttyS1", reason "Device or resource busy" gives "/dev/ttyS1:
    // Device or resource busy (another program is using the port)". NoSuchDevice and Other get no
    // hint.
    std::string line = device.empty() ? reason : device + ": " + reason;
    if (kind == Kind::PermissionDenied) {
        std::string group = owningGroup(device);
        if (group.empty()) group = "dialout";
        line += " (add your user to group " + group + ", which owns the device, then log in again)";
    } else if (kind == Kind::Busy) {
        line += " (another program is using the port)";
    } else if (kind == Kind::Unplugged) {
        line += " (the adapter was disconnected or failed)";
    }
    return line;
}

} // namespace tessaro::platform
