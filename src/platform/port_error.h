#pragma once
// The operating system's reason why a serial port did not open (or closed by
// itself). The operator-facing message of the failing operation stays as the
// caller words it; this is the second line under it.

#include <string>

namespace tessaro::platform {

struct PortError {
    enum class Kind {
        None,             // no failure
        NoSuchDevice,     // the device does not exist (unplugged, wrong name)
        PermissionDenied, // no access rights on the device file
        Busy,             // another program holds the port
        Unplugged,        // the adapter vanished or failed while open
        Other             // any other failure; see reason
    };

    Kind kind = Kind::None;
    std::string device; // device path concerned, e.g. "/dev/ttyUSB0"
    std::string reason; // the operating system's text, e.g. "Permission denied"

    explicit operator bool() const { return kind != Kind::None; }

    // The line shown under the operation's message, e.g.
    // "/dev/ttyUSB0: Permission denied (add your user to group dialout, which owns the device, then log in again)";
    // "" when kind is None.
    std::string describe() const;
};

} // namespace tessaro::platform
