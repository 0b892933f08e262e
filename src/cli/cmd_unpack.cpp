// tessaro unpack IN OUT: the padded image of a BCSX container.

#include "cli/command.h"
#include "cli/image_cli.h"
#include "image/file_io.h"
#include "image/hex_converter.h"
#include "image/ui_wait.h"

#include <iostream>

namespace {

using namespace tessaro;
using namespace tessaro::cli::imagecli;

constexpr char kUsage[] =
    "Usage: tessaro unpack IN OUT [--quiet]\n"
    "Reads the BCSX container IN (Read_Bcsx) and writes its padded image to OUT.\n"
    "Prints the result code (1 = every check passed) and the error text; OUT is\n"
    "written only for result 1. Exit 0 only for result 1.\n";

// Help is recognised only as the first argument.
int runUnpack(const cli::Args& args) {
    Options o;
    std::string error;
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return cli::kOk;
    }
    // Only --quiet is accepted as an option, and exactly two positionals must remain.
    if (!o.parse(args, {"--quiet"}, {}, &error) || o.positional.size() != 2) {
        std::cerr << (error.empty() ? "IN and OUT expected" : error) << "\n\n" << kUsage;
        return cli::kUsage;
    }
    // Errors the converter reports are collected here and printed after the result code.
    TerminalProgress events(o.has("--quiet"));
    image::NoUiWait noWait;
    image::clsHexConverter hc;
    // The wait and the event sink are set before Read_Bcsx, which is the step that uses them.
    hc.setUiWait(&noWait);
    hc.setEvents(&events);
    std::vector<std::uint8_t> programma;
    image::clsMetaDati metadati;
    const std::int32_t result = hc.Read_Bcsx(o.positional[0], programma, metadati);
    std::cout << "result " << result << '\n';
    for (const auto& e : events.errors) std::cerr << e << '\n';
    // Any result other than kOk leaves OUT unwritten. kNotFound adds a line naming the input.
    if (result != image::bcsx::kOk) {
        if (result == image::bcsx::kNotFound) std::cerr << "file not found: " << o.positional[0] << '\n';
        return cli::kFailed;
    }
    std::string reason;
    // The vector's bytes go as a string_view without a copy. reason is filled only on failure.
    if (!image::writeFileReplacing(o.positional[1],
                                   std::string_view(reinterpret_cast<const char*>(programma.data()), programma.size()),
                                   &reason)) {
        std::cerr << "cannot write " << o.positional[1] << '\n' << reason << '\n';
        return cli::kFailed;
    }
    std::cout << o.positional[1] << ": " << programma.size() << " bytes\n";
    return cli::kOk;
}

const cli::Registration reg{"unpack", "the padded image of a BCSX container", runUnpack};

} // namespace
