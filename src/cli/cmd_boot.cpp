// tessaro boot ping --port P: checks that the bootloader link works on a real
// port — open it at 38400, send bootloader command 1, say whether a good
// reply came, close it.

#include "cli/command.h"
#include "devlink/bcs_internals.h"
#include "devlink/clsBCS.h"
#include "platform/com_ports.h"
#include "platform/qt_serial_port.h"
#include "platform/qt_timer.h"
#include "support/json_format.h"
#include "support/json_value.h"

#include <QSocketNotifier>

#include <charconv>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "Usage: tessaro boot ping --port P [--speed N] [--json]\n"
    "Opens the bootloader link on P at 38400 baud, sends bootloader command 1 and\n"
    "says whether the device answered with a good reply; then closes the link.\n"
    "  --port P    COM number (5, COM5) or device path (/dev/ttyUSB0, /dev/serial/by-id/...)\n"
    "  --speed N   switch the bootloader to speed index N first (1..6 = 4800..115200)\n"
    "  --json      print one JSON object instead of text\n"
    "Ctrl-C cancels the wait; a second Ctrl-C exits at once.\n"
    "Exit code 0 good reply, 1 no good reply or the port did not open, 2 usage error.\n";

// Programming type announced with command 1: 0 only asks for the serial number.
constexpr std::uint8_t kReadOnlyProgramming = 0;
// The message the serial-number read gives when command 1 gets no good reply.
constexpr const char* kNoReply = "Boot: serial number non letto";

// Ctrl-C: the first one sets the flag the wait polls (Abort), through a pipe
// read on the event loop; the second one ends the program at once.
class CancelOnInterrupt {
public:
    explicit CancelOnInterrupt(bool& flag) : flag_(flag) {
        if (pipe(fds_) != 0) return;
        writeEnd = fds_[1];
        notifier_.emplace(fds_[0], QSocketNotifier::Read);
        QObject::connect(&*notifier_, &QSocketNotifier::activated, [this] {
            char c;
            if (read(fds_[0], &c, 1) == 1) flag_ = true;
        });
        std::signal(SIGINT, onSignal);
    }
    ~CancelOnInterrupt() {
        std::signal(SIGINT, SIG_DFL);
        notifier_.reset();
        writeEnd = -1;
        if (fds_[0] >= 0) close(fds_[0]);
        if (fds_[1] >= 0) close(fds_[1]);
    }
    CancelOnInterrupt(const CancelOnInterrupt&) = delete;
    CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;

private:
    static void onSignal(int) {
        static volatile std::sig_atomic_t interrupted = 0;
        if (interrupted != 0 || writeEnd < 0) _exit(130);
        interrupted = 1;
        const char c = 1;
        (void)!write(writeEnd, &c, 1);
    }

    static inline volatile std::sig_atomic_t writeEnd = -1;
    bool& flag_;
    int fds_[2] = {-1, -1};
    std::optional<QSocketNotifier> notifier_;
};

struct Options {
    std::string port;
    std::int16_t speed = 0;
    bool json = false;
};

std::optional<Options> parse(const tessaro::cli::Args& args) {
    if (args.empty() || args[0] != "ping") return std::nullopt;
    Options o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            o.json = true;
        } else if (a == "--port" && i + 1 < args.size()) {
            o.port = args[++i];
        } else if (a == "--speed" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            int n = -1;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size() || n < 0 || n > 6) return std::nullopt;
            o.speed = static_cast<std::int16_t>(n);
        } else {
            return std::nullopt;
        }
    }
    if (o.port.empty()) return std::nullopt;
    return o;
}

int runBoot(const tessaro::cli::Args& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return tessaro::cli::kOk;
    }
    if (args.size() == 2 && args[0] == "ping" && (args[1] == "--help" || args[1] == "-h")) {
        std::cout << kUsage;
        return tessaro::cli::kOk;
    }
    const auto options = parse(args);
    if (!options) {
        std::cerr << kUsage;
        return tessaro::cli::kUsage;
    }

    tessaro::platform::QtSerialPort port;
    tessaro::platform::QtTimer timer;
    tessaro::clsBCS bcs;
    bcs.Ser_BCS(&port);
    bcs.Timer_BCS(&timer);
    if (const auto com = tessaro::platform::parseComNumber(options->port))
        bcs.Porta_Com = static_cast<std::int16_t>(*com);
    else
        bcs.Porta_Com_Path = tessaro::platform::resolvePortArgument(options->port);
    CancelOnInterrupt cancel(bcs.Abort);

    std::string message = bcs.In_Link_ON("38400,n,8,1", true);
    const std::string device = port.DevicePath();
    std::string reason;
    if (!message.empty()) reason = port.lastOpenError().describe();
    if (message.empty()) message = bcs.In_Link_CambioVelocita(options->speed);
    if (message.empty() &&
        !tessaro::devlink::BcsInternals::exchangeBoot(bcs, {tessaro::devlink::kBootCmdProgramming, kReadOnlyProgramming},
                                                     tessaro::devlink::kBootReplySerial))
        message = kNoReply;
    bcs.In_Link_OFF();

    const bool good = message.empty();
    if (options->json) {
        auto result = std::make_shared<tessaro::JsonDictionary>();
        (void)result->add("Porta_Com", std::int32_t{bcs.Porta_Com});
        (void)result->add("device", device);
        (void)result->add("ok", good);
        (void)result->add("message", message);
        std::cout << tessaro::formatJsonTree(tessaro::JsonValue(result), 0) << '\n';
    } else if (good) {
        std::cout << "Good reply from the bootloader on " << device << '\n';
    }
    if (!good) {
        std::cerr << message << '\n';
        if (!reason.empty()) std::cerr << reason << '\n';
    }
    return good ? tessaro::cli::kOk : tessaro::cli::kFailed;
}

const tessaro::cli::Registration reg{"boot", "bootloader link check: boot ping --port P", runBoot};

} // namespace
