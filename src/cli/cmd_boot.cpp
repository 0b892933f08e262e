// tessaro boot ping --port P: checks that the bootloader link works on a real
// port — open it at 38400, send bootloader command 1, say whether a good
// reply came, close it.

#include "cli/boot_serial.h"
#include "cli/command.h"
#include "devlink/bcs_internals.h"
#include "devlink/clsBCS.h"
#include "cli/device_session.h"
#include "support/json_format.h"
#include "support/json_value.h"

#include <charconv>
#include <iostream>
#include <memory>
#include <optional>

namespace {

// Goes to standard output for help and to standard error after a usage error.
constexpr const char* kUsage =
    "Usage: tessaro boot ping --port P [--speed N] [--json]\n"
    "       tessaro boot serial --port P ...   (see tessaro boot serial --help)\n"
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

// speed stays 0 unless --speed is given, and json only picks the output form.
struct Options {
    std::string port;
    std::int16_t speed = 0;
    bool json = false;
};

// Accepts only the ping form. args[0] must be "ping" and every later argument a known flag. An
// unknown word, a value-taking flag with nothing after it, or a missing --port fails the whole
// parse.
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
            // The whole value must be an integer from 0 to 6. For example, "3x", "7" or "-1" each
            // reject the command line.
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
    // serial is handed the full argument list, its own help included, before ping's help checks
    // run.
    if (!args.empty() && args[0] == "serial") return tessaro::cli::runBootSerial(args);
    // Help is recognised only as the sole argument, or as the only word after ping.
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

    // The session owns the port's clsBCS, and every step below works through this reference.
    tessaro::cli::DeviceSession session(options->port);
    tessaro::clsBCS& bcs = session.bcs();

    // Each later step runs only while message is still empty, so the text of the first failing
    // step is the one reported. The link opens at 38400 before any speed switch.
    std::string message = bcs.In_Link_ON("38400,n,8,1", true);
    const std::string device = session.devicePath();
    std::string reason;
    // The open-failure reason is captured only when opening the link failed.
    if (!message.empty()) reason = session.openFailureReason();
    if (message.empty()) message = bcs.In_Link_CambioVelocita(options->speed);
    // Sends command 1 with programming type 0 and waits for a serial-number reply. A false result
    // is reported with kNoReply.
    if (message.empty() &&
        !tessaro::devlink::BcsInternals::exchangeBoot(bcs, {tessaro::devlink::kBootCmdProgramming, kReadOnlyProgramming},
                                                     tessaro::devlink::kBootReplySerial))
        message = kNoReply;
    // Closes the link on every path, even when opening failed, before anything is printed.
    bcs.In_Link_OFF();

    const bool good = message.empty();
    // JSON is printed whether or not the reply was good. Text mode prints only the success line,
    // and failures go to standard error in both modes.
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
    // Usage errors returned earlier, so only kOk or kFailed remain here.
    return good ? tessaro::cli::kOk : tessaro::cli::kFailed;
}

// Registers runBoot under "boot" with its one-line summary when this static object is constructed.
const tessaro::cli::Registration reg{"boot", "bootloader link: boot ping --port P, boot serial --port P", runBoot};

} // namespace
