// tessaro device version --port P --kind K --address N: asks a device's
// application firmware who it is (the version query) and prints the answer.

#include "cli/command.h"
#include "cli/device_session.h"
#include "devtest/device_kinds.h"
#include "devtest/identity_tables.h"
#include "support/json_format.h"
#include "support/json_value.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

namespace {

namespace cli = tessaro::cli;
using tessaro::cli::optionInteger;
namespace dt = tessaro::devtest;

// Implements device version. parse turns the arguments into Options or rejects them as a whole.
// runDevice opens the serial link through the DeviceSession's clsBCS, sends the version query,
// closes the link and prints the decoded answer as text or as JSON. The frame markers and the
// debug trace are set on the clsBCS before In_Link_ON opens the link, and the query follows the
// opening. The exit codes are kOk, kFailed and kUsage.
constexpr const char* kUsage =
    "Usage: tessaro device version --port P --kind K --address N [--baud BAUD]\n"
    "                              [--markers 0|1] [--debug] [--json]\n"
    "Sends the version query to the device of kind K at bus address N and prints\n"
    "its model name, identity pair, firmware version and date, serial number and\n"
    "graphics versions.\n"
    "  --port P        COM number (5, COM5) or device path (/dev/ttyUSB0, ...)\n"
    "  --kind K        device kind: its letter (L), enumerator name (SENSORE_LUT)\n"
    "                  or value (76)\n"
    "  --address N     bus address 0..255\n"
    "  --baud BAUD     line speed of the application firmware (default 38400)\n"
    "  --markers 0|1   frame-marker set (0: 02/05, default; 1: 04/07)\n"
    "  --debug         show the Tx/Rx trace on standard error\n"
    "  --json          print one JSON object instead of text\n"
    "Exit code 0 the device answered, 1 it did not or the port did not open\n"
    "(message on standard error), 2 usage error.\n";

// Printed when SkQuend_Versione_Dispositivo returns false.
constexpr const char* kNoAnswer = "the device did not answer the version query";

// kind and address are optional so that parse can tell a missing required option from a given
// value such as address 0. baud and markers start at the defaults stated in the usage text.
struct Options {
    std::string port;
    std::optional<tessaro::ENUM_DISPO> kind;
    std::optional<std::int16_t> address;
    int baud = 38400;
    std::int16_t markers = 0;
    bool debug = false;
    bool json = false;
};

// The first argument must be "version". An unknown argument, a valued option with nothing after
// it, or an out-of-range value rejects the whole command line, and a repeated option keeps its
// last value. For example, "version --port 5 --kind L --address 300" fails on the 0..255 range.
std::optional<Options> parse(const cli::Args& args) {
    if (args.empty() || args[0] != "version") return std::nullopt;
    Options o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // When a valued option such as "--port" is the last argument, hasValue is false, so it
        // falls to the final else and fails.
        const bool hasValue = i + 1 < args.size();
        if (a == "--debug") {
            o.debug = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--port" && hasValue) {
            o.port = args[++i];
        } else if (a == "--kind" && hasValue) {
            o.kind = dt::parseDeviceKind(args[++i]);
            if (!o.kind) return std::nullopt;
        } else if (a == "--address" && hasValue) {
            const auto n = optionInteger(args[++i], 0, 255);
            if (!n) return std::nullopt;
            o.address = static_cast<std::int16_t>(*n);
        } else if (a == "--baud" && hasValue) {
            const auto n = optionInteger(args[++i], 50, 4000000);
            if (!n) return std::nullopt;
            o.baud = *n;
        } else if (a == "--markers" && hasValue) {
            const auto n = optionInteger(args[++i], 0, 1);
            if (!n) return std::nullopt;
            o.markers = static_cast<std::int16_t>(*n);
        } else {
            return std::nullopt;
        }
    }
    // Port, kind and address are required; baud, markers, --debug and --json are not.
    if (o.port.empty() || !o.kind || !o.address) return std::nullopt;
    return o;
}

// Prints "0x" and at least two uppercase hex digits: 76 gives "0x4C".
std::string hexByte(std::int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(v));
    return text;
}

int runDevice(const cli::Args& args) {
    // Help is recognised only as the last argument. With no arguments the usage goes to standard
    // error with kUsage; when help is asked for, it goes to standard output with kOk.
    if (args.empty() || args.back() == "--help" || args.back() == "-h") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? cli::kUsage : cli::kOk;
    }
    const auto options = parse(args);
    if (!options) {
        std::cerr << kUsage;
        return cli::kUsage;
    }

    cli::DeviceSession session(options->port);
    tessaro::clsBCS& bcs = session.bcs();
    // The marker set and the trace are chosen before the link opens.
    bcs.set_Protocollo_Start_Stop(options->markers);
    bcs.DEBUG_SERIALE = options->debug;
    // The default gives "38400,n,8,1": no parity, 8 data bits, 1 stop bit.
    const std::string settings = std::to_string(options->baud) + ",n,8,1";
    // An empty message means the link opened. Otherwise the session's openFailureReason may add
    // one more line.
    if (const std::string message = bcs.In_Link_ON(settings, false); !message.empty()) {
        std::cerr << message << '\n';
        if (const std::string reason = session.openFailureReason(); !reason.empty()) std::cerr << reason << '\n';
        return cli::kFailed;
    }

    std::int32_t msb = 0, lsb = 0;
    std::string firmware, date, serial, graphicsExpected, graphicsRead;
    // The query fills the output arguments by reference. The link is closed right after the query,
    // whether or not the device answered.
    const bool ok = bcs.SkQuend_Versione_Dispositivo(*options->kind, *options->address, msb, lsb, firmware, date,
                                                     serial, graphicsExpected, graphicsRead);
    bcs.In_Link_OFF();
    if (!ok) {
        std::cerr << kNoAnswer << '\n';
        return cli::kFailed;
    }

    bool verticale = false;
    // Turns the identity pair into the model name and sets verticale.
    const std::string model = dt::DecodificaLsbMsb(msb, lsb, verticale);
    if (options->json) {
        // The JSON keys are the member names, and the results of add are discarded.
        auto result = std::make_shared<tessaro::JsonDictionary>();
        (void)result->add("Modello", model);
        (void)result->add("verticale", verticale);
        (void)result->add("Msb", msb);
        (void)result->add("Lsb", lsb);
        (void)result->add("Versione_Firmware", firmware);
        (void)result->add("Data_Firmware", date);
        (void)result->add("Seriale", serial);
        (void)result->add("Versione_Grafica_Prevista", graphicsExpected);
        (void)result->add("Versione_Grafica_Letta", graphicsRead);
        std::cout << tessaro::formatJsonTree(tessaro::JsonValue(result), 0) << '\n';
    } else {
        std::cout << "Model:              " << model << '\n'
                  << "Identity:           MSB " << hexByte(msb) << ", LSB " << hexByte(lsb) << '\n'
                  << "Firmware:           " << firmware << '\n'
                  << "Firmware date:      " << date << '\n'
                  << "Serial number:      " << serial << '\n'
                  << "Graphics expected:  " << graphicsExpected << '\n'
                  << "Graphics read:      " << graphicsRead << '\n';
    }
    return cli::kOk;
}

const cli::Registration reg{"device", "device commands: device version --port P --kind K --address N", runDevice};

} // namespace
