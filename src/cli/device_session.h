#pragma once
// One clsBCS on a real serial port for the length of a command-line
// operation: the port taken from a person (COM number or device path), the
// reply timer, and Ctrl-C wired to the wait in progress (Abort; a second
// Ctrl-C exits at once).

#include "devlink/clsBCS.h"
#include "platform/qt_serial_port.h"
#include "platform/qt_timer.h"

#include <QSocketNotifier>

#include <csignal>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::cli {

// Sets a flag when the first Ctrl-C arrives (through a pipe read on the event
// loop, so the wait that polls the flag sees it); exits on the second.
class CancelOnInterrupt {
public:
    explicit CancelOnInterrupt(bool& flag);
    ~CancelOnInterrupt();
    CancelOnInterrupt(const CancelOnInterrupt&) = delete;
    CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;

private:
    static void onSignal(int);
    static inline volatile std::sig_atomic_t writeEnd = -1;
    bool& flag_;
    int fds_[2] = {-1, -1};
    std::optional<QSocketNotifier> notifier_;
};

// An option value: a decimal integer within min..max; nothing otherwise.
std::optional<int> optionInteger(std::string_view text, int min, int max);

class DeviceSession {
public:
    // portArgument: "5", "COM5" or a device path.
    explicit DeviceSession(const std::string& portArgument);
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    clsBCS& bcs() { return bcs_; }
    // The device path the port resolved to.
    std::string devicePath() const { return port_.DevicePath(); }
    // The operating system's reason for the last failed open ("" when none).
    std::string openFailureReason() const { return port_.lastOpenError().describe(); }

private:
    platform::QtSerialPort port_;
    platform::QtTimer timer_;
    clsBCS bcs_;
    CancelOnInterrupt cancel_{bcs_.Abort};
};

} // namespace tessaro::cli
