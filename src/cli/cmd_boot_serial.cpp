// tessaro boot serial --port P: reads the board's serial number through the
// bootloader (restarting the device into it first if asked) and prints what
// it says.

#include "cli/boot_serial.h"
#include "cli/device_session.h"
#include "devlink/serial_number.h"
#include "support/json_format.h"
#include "support/json_value.h"

#include <charconv>
#include <iostream>
#include <memory>
#include <optional>

namespace tessaro::cli {

namespace {

// Printed to standard output for help, and to standard error on any parse failure.
constexpr const char* kUsageText =
    "Usage: tessaro boot serial --port P [--speed BAUD] [--restart FAMILY[,ADDRESS[,SECONDS]]]\n"
    "                           [--markers 0|1] [--debug] [--quiet] [--json]\n"
    "Opens the bootloader link on P at 38400 baud, reads the board's serial number\n"
    "(bootloader command 1) and prints it with the boot date, progressive number and\n"
    "model code it carries; a serial number that does not decode shows as 20 \"#\".\n"
    "  --port P        COM number (5, COM5) or device path (/dev/ttyUSB0, ...)\n"
    "  --speed BAUD    switch the bootloader to 4800, 9600, 19200, 38400, 57600 or\n"
    "                  115200 baud first (or the speed index 1..6; 0 = no change)\n"
    "  --restart F[,A[,S]]  restart the device of family F (1 = I/O expansion,\n"
    "                  2 = graphic terminal, 3 = light sensor, 4 = badge reader,\n"
    "                  5 = infrared) at bus address A (default 1) into its\n"
    "                  bootloader first, then wait S seconds (default and least 3)\n"
    "  --markers 0|1   frame-marker set (0: 02/05 80/81, default; 1: 04/07 82/83)\n"
    "  --debug         trace the command frames of the restart on standard error\n"
    "  --quiet         no status lines on standard error\n"
    "  --json          print one JSON object instead of text\n"
    "Ctrl-C cancels the wait; a second Ctrl-C exits at once.\n"
    "Exit code 0 serial number read, 1 the read failed (message on standard error),\n"
    "2 usage error.\n";

// Programming type announced with command 1: 0 only asks for the serial number.
constexpr std::int16_t kReadOnlyProgramming = 0;
// Ordered so that speed index i + 1 stands for kBauds[i].
constexpr int kBauds[] = {4800, 9600, 19200, 38400, 57600, 115200};

// A later repeat of a value option overrides the earlier one. The three flags can only be switched
// on.
struct Options {
    std::string port;
    std::int16_t speedIndex = 0;
    // Present only when --restart was given.
    std::optional<std::array<std::int16_t, 3>> restart;  // family, address, seconds
    std::int16_t markers = 0;
    bool debug = false;
    bool quiet = false;
    bool json = false;
};

// A baud rate of the bootloader, or directly its speed index.
std::optional<std::int16_t> speedIndex(std::string_view text) {
    // Values 0 to 6 are taken as speed indexes, and larger values must be one of the listed baud
    // rates. For example, 19200 gives index 3 and 9600 gives 2, while 7 and 2400 are rejected.
    const auto n = optionInteger(text, 0, 115200);
    if (!n) return std::nullopt;
    if (*n <= 6) return static_cast<std::int16_t>(*n);
    for (std::size_t i = 0; i < std::size(kBauds); ++i)
        if (kBauds[i] == *n) return static_cast<std::int16_t>(i + 1);
    return std::nullopt;
}

std::optional<std::array<std::int16_t, 3>> restartSpec(std::string_view text) {
    // Preset to family 0, address 1 and 3 seconds, so only the fields written replace them. For
    // example, "2" yields {2, 1, 3} and "2,5" yields {2, 5, 3}.
    std::array<std::int16_t, 3> fields{0, 1, 3};
    std::size_t field = 0;
    for (;;) {
        const std::size_t comma = text.find(',');
        const auto n = optionInteger(text.substr(0, comma), 0, 32767);
        // The field count is checked after each part is parsed, so "1,2,3,4" fails on its fourth
        // part.
        if (!n || field >= fields.size()) return std::nullopt;
        fields[field++] = static_cast<std::int16_t>(*n);
        // The last part has no comma after it, so the filled array is returned.
        if (comma == std::string_view::npos) return fields;
        text.remove_prefix(comma + 1);
    }
}

std::optional<Options> parse(const Args& args) {
    Options o;
    // Starts at 1 because args[0] is "serial". Options may come in any order.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--json") {
            o.json = true;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--port" && hasValue) {
            o.port = args[++i];
        } else if (a == "--speed" && hasValue) {
            const auto n = speedIndex(args[++i]);
            if (!n) return std::nullopt;
            o.speedIndex = *n;
        } else if (a == "--restart" && hasValue) {
            o.restart = restartSpec(args[++i]);
            if (!o.restart) return std::nullopt;
        } else if (a == "--markers" && hasValue) {
            const auto n = optionInteger(args[++i], 0, 1);
            if (!n) return std::nullopt;
            o.markers = static_cast<std::int16_t>(*n);
        } else {
            return std::nullopt;
        }
    }
    // --port is the only option that must be given.
    if (o.port.empty()) return std::nullopt;
    return o;
}

// Status labels as plain lines on standard error.
class StatusLines : public clsBCSEvents {
public:
    // quiet is fixed when the object is made, and it silences every label.
    explicit StatusLines(bool quiet) : quiet_(quiet) {}
    // Each non-empty label clsBCS reports becomes its own line on standard error. Empty labels are
    // dropped.
    void CollaudoLabel(const std::string& testo) override {
        if (!quiet_ && !testo.empty()) std::cerr << testo << '\n';
    }

private:
    bool quiet_;
};

} // namespace

int runBootSerial(const Args& args) {
    // Help counts only as the sole word after "serial". Mixed with other options it fails the
    // parse.
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
        std::cout << kUsageText;
        return kOk;
    }
    const auto options = parse(args);
    if (!options) {
        std::cerr << kUsageText;
        return kUsage;
    }

    DeviceSession session(options->port);
    clsBCS& bcs = session.bcs();
    StatusLines status(options->quiet);
    // The event sink, marker set and debug tracing are all set on bcs before the read below.
    bcs.setEvents(&status);
    bcs.set_Protocollo_Start_Stop(options->markers);
    bcs.DEBUG_SERIALE = options->debug;
    // Without --restart, no restart settings are given to Riavvio.
    if (options->restart) {
        const auto& [family, address, seconds] = *options->restart;
        // Unpacks the parsed family, address and seconds, with their defaults already filled in.
        bcs.Riavvio().Inizializza(true, family, address, seconds);
    }

    std::string serial;
    // A non-empty message means the read failed. Only on success is serial used below.
    const std::string message = bcs.leggi_serial_number(kReadOnlyProgramming, options->speedIndex, serial, true);
    if (!message.empty()) {
        std::cerr << message << '\n';
        // The session's open-failure reason is added only when it has one.
        if (const std::string reason = session.openFailureReason(); !reason.empty()) std::cerr << reason << '\n';
        return kFailed;
    }

    // A serial that does not decode comes back as the placeholder text. The board fields are then
    // left empty in JSON and omitted in text.
    const bool decoded = serial != devlink::kSerialPlaceholder;
    if (options->json) {
        auto result = std::make_shared<JsonDictionary>();
        (void)result->add("SerialNumber", serial);
        (void)result->add("decoded", decoded);
        (void)result->add("Scheda_data_boot", decoded ? bcs.Scheda_data_boot() : "");
        (void)result->add("Scheda_Numero_prog", decoded ? bcs.Scheda_Numero_prog() : "");
        (void)result->add("Scheda_Modello", decoded ? bcs.Scheda_Modello() : "");
        std::cout << formatJsonTree(JsonValue(result), 0) << '\n';
    } else {
        std::cout << "Serial number:      " << serial << (decoded ? "" : " (not decoded)") << '\n';
        if (decoded) {
            std::cout << "Boot date:          " << bcs.Scheda_data_boot() << '\n'
                      << "Progressive number: " << bcs.Scheda_Numero_prog() << '\n'
                      << "Model code:         " << bcs.Scheda_Modello() << '\n';
        }
    }
    // Reaching this point counts as success even when the serial did not decode.
    return kOk;
}

} // namespace tessaro::cli
