// tessaro convert bcs|bcsx|bootx: firmware file conversions.

#include "cli/command.h"
#include "cli/image_cli.h"
#include "image/flash_image.h"
#include "image/hex_converter.h"
#include "image/ui_wait.h"
#include "platform/recording_message_box.h"

#include <iostream>

namespace {

using namespace tessaro;
using namespace tessaro::cli::imagecli;

// Implements the three convert subcommands. runConvert takes the first argument as the conversion
// name and passes the remaining arguments on. Each subcommand parses its flags and valued options
// with Options and reports argument problems through usage. It then drives one image object:
// FlashImage decodes HEX and writes BCS, while clsHexConverter loads HEX or binary and writes
// BCSX, or joins files into BOOTX. Every image object gets a NoUiWait before use, and failures
// return kFailed after printing the recorded messages or the converter's own error.
constexpr char kUsage[] =
    "Usage:\n"
    "  tessaro convert bcs IN.hex --micro M --board B --version V [--date D] [--comment C]\n"
    "      writes the BCS file next to the HEX file and prints its path\n"
    "  tessaro convert bcsx IN OUT --page N [--ext E] [--compress] [--boot-type N] [--progressive N]\n"
    "      [--fw-version MAJOR.MINOR.REVISION] [--comment C] [--swap-two-end-bytes] [--quiet]\n"
    "      IN is Intel HEX or binary; writes the paged container OUT (extension text E, default bcsx)\n"
    "  tessaro convert bootx OUT FILE... [--ext E] [--boot-type N] [--progressive N] [--quiet]\n"
    "      concatenates the files behind a BOOTX header (extension text E, default bootx)\n";

// Writes the error, a blank line and the full usage text to standard error, and returns the usage
// exit code so callers can return it directly.
int usage(const std::string& error) {
    std::cerr << error << "\n\n" << kUsage;
    return cli::kUsage;
}

// hex_genera_bcs runs only after hex_decodifica has loaded the HEX file into the same FlashImage,
// because && stops at the first false. Date and comment are passed as empty text when they are not
// given.
int convertBcs(const cli::Args& args) {
    Options o;
    std::string error;
    // The empty first list means bcs takes no flags, only valued options.
    if (!o.parse(args, {}, {"--micro", "--board", "--version", "--date", "--comment"}, &error)) return usage(error);
    if (o.positional.size() != 1) return usage("one IN.hex expected");
    if (!o.value("--micro") || !o.value("--board") || !o.value("--version"))
        return usage("--micro, --board and --version are required");
    image::NoUiWait noWait;
    // Messages the image would show are kept in the recording box, and printShown writes them out
    // only when the conversion fails.
    platform::RecordingMessageBox box;
    image::FlashImage flash;
    flash.setUiWait(&noWait);
    flash.setMessageBox(&box);
    const std::string& in = o.positional[0];
    const bool ok = flash.hex_decodifica(in) &&
                    flash.hex_genera_bcs(*o.value("--micro"), *o.value("--board"), *o.value("--version"),
                                         o.value("--date").value_or(""), o.value("--comment").value_or(""));
    if (!ok) {
        printShown(box);
        return cli::kFailed;
    }
    // The printed path is the input path with its last three characters replaced by "bcs":
    // "fw/app.hex" prints "fw/app.bcs".
    std::cout << in.substr(0, in.size() - 3) << "bcs\n";
    return cli::kOk;
}

// Leaves out untouched and returns true when the option is absent, so the caller keeps its default
// of 0. If the option is present but parseInt rejects it, the function returns false with a
// message that names the option.
bool intOption(const Options& o, const std::string& name, std::int32_t& out, std::string* error) {
    if (auto v = o.value(name)) {
        if (!parseInt(*v, out)) {
            *error = name + " needs a whole number";
            return false;
        }
    }
    return true;
}

int convertBcsx(const cli::Args& args) {
    Options o;
    std::string error;
    if (!o.parse(args, {"--compress", "--swap-two-end-bytes", "--quiet"},
                 {"--page", "--ext", "--boot-type", "--progressive", "--fw-version", "--comment"}, &error))
        return usage(error);
    if (o.positional.size() != 2) return usage("IN and OUT expected");
    std::int32_t page = 0, bootType = 0, progressive = 0;
    // --page needs its own presence check because intOption accepts an absent option.
    if (!o.value("--page")) return usage("--page is required");
    if (!intOption(o, "--page", page, &error) || !intOption(o, "--boot-type", bootType, &error) ||
        !intOption(o, "--progressive", progressive, &error))
        return usage(error);
    // Splits --fw-version on dots: the first two parts end at the next '.', and the third runs to
    // the end of the text. "2.10.7" gives {2, 10, 7}; "2.10" fails because the second find returns
    // npos. Without the option, all three numbers stay 0.
    std::int32_t version[3] = {0, 0, 0};
    if (auto v = o.value("--fw-version")) {
        std::size_t start = 0;
        for (int i = 0; i < 3; ++i) {
            const std::size_t dot = i < 2 ? v->find('.', start) : v->size();
            if (dot == std::string::npos || !parseInt(v->substr(start, dot - start), version[i]))
                return usage("--fw-version needs MAJOR.MINOR.REVISION");
            // Moves past the dot; after the third part start is no longer read.
            start = dot + 1;
        }
    }
    // Receives the converter's progress events; it is built with whether --quiet was given.
    TerminalProgress progress(o.has("--quiet"));
    image::NoUiWait noWait; // no window to keep alive, and no settle pause to wait out
    image::clsHexConverter hc;
    hc.setUiWait(&noWait);
    hc.setEvents(&progress);
    const std::string& in = o.positional[0];
    const std::string& out = o.positional[1];
    // The reader is chosen by looksLikeHex on the input path; any other file is read as binary.
    const bool loaded = looksLikeHex(in) ? hc.Read_Hex(in) : hc.Read_Bin(in);
    if (!loaded) {
        std::cerr << "cannot load " << in << '\n' << hc.lastReadError() << '\n';
        return cli::kFailed;
    }
    // Arguments go in this order: page, boot type, progressive, the three version numbers, the
    // compress flag, the comment and the byte-swap flag. The extension text defaults to "bcsx".
    const std::int32_t result =
        hc.Write_Bcsx(out, o.value("--ext").value_or("bcsx"), page, bootType, progressive, version[0], version[1],
                      version[2], o.has("--compress"), o.value("--comment").value_or(""), o.has("--swap-two-end-bytes"));
    // Any code other than kWritten is printed as a number, and the message lists the cases in
    // which nothing is written.
    if (result != image::kWritten) {
        std::cerr << "Write_Bcsx " << result << ": nothing written to " << out
                  << " (empty image, a value that does not fit its field, or the file cannot be written)\n";
        return cli::kFailed;
    }
    // Prints the sizes and counts that the converter holds in its fields after the write.
    std::cout << out << ": Pages " << hc.Pages << ", LEN_page " << hc.LEN_page << ", LEN_Data " << hc.LEN_Data
              << ", LEN_build " << hc.LEN_build << ", LEN_resul " << hc.LEN_resul << '\n';
    return cli::kOk;
}

// The first positional is the output file, and every later one is an input file, in the order
// given.
int convertBootx(const cli::Args& args) {
    Options o;
    std::string error;
    if (!o.parse(args, {"--quiet"}, {"--ext", "--boot-type", "--progressive"}, &error)) return usage(error);
    if (o.positional.size() < 2) return usage("OUT and at least one FILE expected");
    std::int32_t bootType = 0, progressive = 0;
    if (!intOption(o, "--boot-type", bootType, &error) || !intOption(o, "--progressive", progressive, &error))
        return usage(error);
    TerminalProgress progress(o.has("--quiet"));
    image::NoUiWait noWait;
    image::clsHexConverter hc;
    hc.setUiWait(&noWait);
    hc.setEvents(&progress);
    const std::vector<std::string> files(o.positional.begin() + 1, o.positional.end());
    // Four outcomes: an empty optional when a listed file does not exist, false when verification
    // of the written file fails, true on success, and a thrown ContainerError, which is caught and
    // printed.
    std::optional<bool> result;
    try {
        result = hc.Write_Bootx(o.positional[0], files, o.value("--ext").value_or("bootx"), bootType, progressive);
    } catch (const image::ContainerError& e) {
        std::cerr << e.what() << '\n';
        return cli::kFailed;
    }
    if (!result) {
        std::cerr << "a listed file does not exist\n";
        return cli::kFailed;
    }
    if (!*result) {
        std::cerr << "Write_Bootx: verification of " << o.positional[0] << " failed\n";
        return cli::kFailed;
    }
    // LEN_resul is printed as the byte count of the written container.
    std::cout << o.positional[0] << ": " << hc.LEN_resul << " bytes\n";
    return cli::kOk;
}

int runConvert(const cli::Args& args) {
    if (args.empty()) return usage("what to convert: bcs, bcsx or bootx");
    // Help is recognised only as the first argument; it goes to standard output with kOk, while
    // usage errors go to standard error.
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return cli::kOk;
    }
    // Removes the conversion name so each subcommand sees only its own arguments.
    const cli::Args rest(args.begin() + 1, args.end());
    if (args[0] == "bcs") return convertBcs(rest);
    if (args[0] == "bcsx") return convertBcsx(rest);
    if (args[0] == "bootx") return convertBootx(rest);
    return usage("unknown conversion " + args[0]);
}

const cli::Registration reg{"convert", "firmware file conversions: HEX to BCS, image to BCSX, files to BOOTX",
                            runConvert};

} // namespace
