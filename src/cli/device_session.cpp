/*
 * Binds a clsBCS to a Qt serial port and timer for one command. Ctrl-C goes through a self-pipe:
 * the handler only writes a byte, and a QSocketNotifier on the event loop sets the flag.
 */
#include "cli/device_session.h"

#include "platform/com_ports.h"

#include <charconv>
#include <unistd.h>

namespace tessaro::cli {

CancelOnInterrupt::CancelOnInterrupt(bool& flag) : flag_(flag) {
    // If the pipe fails, no handler is installed and Ctrl-C keeps its default action.
    if (pipe(fds_) != 0) return;
    writeEnd = fds_[1];
    notifier_.emplace(fds_[0], QSocketNotifier::Read);
    QObject::connect(&*notifier_, &QSocketNotifier::activated, [this] {
        char c;
        if (read(fds_[0], &c, 1) == 1) flag_ = true;
    });
    std::signal(SIGINT, onSignal);
}

CancelOnInterrupt::~CancelOnInterrupt() {
    std::signal(SIGINT, SIG_DFL);
    notifier_.reset();
    writeEnd = -1;
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
}

void CancelOnInterrupt::onSignal(int) {
    static volatile std::sig_atomic_t interrupted = 0;
    // A second signal, or a handler with no pipe, exits at once with 130. interrupted is never
    // cleared.
    if (interrupted != 0 || writeEnd < 0) _exit(130);
    interrupted = 1;
    const char c = 1;
    (void)!write(writeEnd, &c, 1);
}

// The whole text must be digits within min..max: "12x", "+5" and out-of-range values give nothing.
std::optional<int> optionInteger(std::string_view text, int min, int max) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < min || n > max) return std::nullopt;
    return n;
}

DeviceSession::DeviceSession(const std::string& portArgument) {
    bcs_.Ser_BCS(&port_);
    bcs_.Timer_BCS(&timer_);
    // A COM number goes to Porta_Com. Anything else is resolved to a device path in
    // Porta_Com_Path.
    if (const auto com = platform::parseComNumber(portArgument))
        bcs_.Porta_Com = static_cast<std::int16_t>(*com);
    else
        bcs_.Porta_Com_Path = platform::resolvePortArgument(portArgument);
}

} // namespace tessaro::cli
