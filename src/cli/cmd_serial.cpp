// tessaro serial decode SN: what a board's serial number says (boot date,
// progressive number, model code), for an operator who reads it off a label.

#include "cli/command.h"
#include "devlink/serial_number.h"
#include "support/json_format.h"
#include "support/json_value.h"

#include <iostream>
#include <memory>

namespace {

namespace dl = tessaro::devlink;

constexpr const char* kUsage =
    "Usage: tessaro serial decode SN [--allow MODEL,DATE]... [--json]\n"
    "Decodes the 20-character serial number SN and prints the board's boot date,\n"
    "progressive number and model code. Each --allow adds an entry to the\n"
    "allowed-model list (the model and the first boot date it is allowed from,\n"
    "dd/mm/yyyy); with entries, the board must match one of them.\n"
    "Exit code 0 when the serial number is valid, 1 otherwise (the reason on\n"
    "standard error), 2 for bad arguments.\n";

// allowed keeps each --allow value as the raw MODEL,DATE text and passes it unparsed to
// checkAllowedModels.
struct Options {
    std::string serial;
    std::vector<std::string> allowed;
    bool json = false;
};

// The first argument must be "decode" and exactly one non-option serial must follow. A second
// serial, an unknown "--" option, or a trailing --allow with no value gives nullopt, which leads
// to the usage error. A serial starting with a single "-" is accepted.
std::optional<Options> parse(const tessaro::cli::Args& args) {
    if (args.empty() || args[0] != "decode") return std::nullopt;
    Options o;
    bool haveSerial = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            o.json = true;
        } else if (args[i] == "--allow" && i + 1 < args.size()) {
            o.allowed.push_back(args[++i]);
        } else if (!args[i].starts_with("--") && !haveSerial) {
            o.serial = args[i];
            haveSerial = true;
        } else {
            return std::nullopt;
        }
    }
    if (!haveSerial) return std::nullopt;
    return o;
}

int runSerial(const tessaro::cli::Args& args) {
    // Help is checked only on the last argument and before parsing, so "serial decode X --help"
    // prints help.
    if (!args.empty() && (args.back() == "--help" || args.back() == "-h")) {
        std::cout << kUsage;
        return tessaro::cli::kOk;
    }
    const std::optional<Options> options = parse(args);
    if (!options) {
        std::cerr << kUsage;
        return tessaro::cli::kUsage;
    }
    // The length is checked before decoding; a 19-character serial stops here with exit 1.
    if (options->serial.size() != dl::kSerialLength) {
        std::cerr << dl::kMsgSerialLength << '\n';
        return tessaro::cli::kFailed;
    }
    // The order matters: the codes are decoded and the check is confirmed before boardIdentity
    // reads the fields.
    const dl::SerialCodes decoded = dl::decodeSerial(dl::serialCodes(options->serial));
    if (!dl::serialCheckOk(decoded)) {
        std::cerr << dl::kMsgSerialCheck << '\n';
        return tessaro::cli::kFailed;
    }
    const dl::BoardIdentity id = dl::boardIdentity(decoded);
    // The refusal is computed before output, so the decoded fields are still printed for a refused
    // model, and the exit code is 1.
    const std::string refusal = dl::checkAllowedModels(options->allowed, id.modello, id.data_boot);
    if (options->json) {
        auto object = std::make_shared<tessaro::JsonDictionary>();
        (void)object->add("SerialNumber", options->serial);
        (void)object->add("Scheda_data_boot", id.data_boot);
        (void)object->add("Scheda_Numero_prog", id.numero_prog);
        (void)object->add("Scheda_Modello", id.modello);
        (void)object->add("errore", refusal);
        // The errore field is "" when the model is accepted.
        std::cout << tessaro::formatJsonTree(tessaro::JsonValue(object), 0) << '\n';
    } else {
        std::cout << "Boot date:          " << id.data_boot << '\n'
                  << "Progressive number: " << id.numero_prog << '\n'
                  << "Model code:         " << id.modello << '\n';
    }
    if (!refusal.empty()) {
        std::cerr << refusal << '\n';
        return tessaro::cli::kFailed;
    }
    return tessaro::cli::kOk;
}

const tessaro::cli::Registration reg{"serial", "decode a board serial number (serial decode SN)", runSerial};

} // namespace
