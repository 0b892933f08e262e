// tessaro json FILE: shows how the JSON reader understands a parameter file,
// so service staff can check a file they edited.

#include "cli/command.h"
#include "support/json_format.h"
#include "support/json_parse.h"
#include "support/text_encoding.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr const char* kUsage =
    "Usage: tessaro json FILE\n"
    "Reads FILE with the JSON reader of the parameter files and prints the tree it built\n"
    "(12 is an integer, 12.0 a double, (empty) a missing value), then the reader's error text.\n"
    "Exit code 0 when the error text is empty, 1 otherwise.\n";

// Prints help only when it is the sole argument; any other use of -h or --help falls to the usage
// error below.
int runJson(const tessaro::cli::Args& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return tessaro::cli::kOk;
    }
    // A file whose name starts with "-" is refused, so it must be given with a path prefix such as
    // ./-name.
    if (args.size() != 1 || args[0].starts_with("-")) {
        std::cerr << kUsage;
        return tessaro::cli::kUsage;
    }
    // Binary mode hands the raw bytes, line ends included, unchanged to textFileToUtf8, which
    // converts them before JsonParse sees any text.
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << args[0] << '\n' << std::strerror(errno) << '\n';
        return tessaro::cli::kFailed;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const tessaro::JsonValue tree = tessaro::JsonParse(tessaro::textFileToUtf8(bytes.str()));
    std::cout << tessaro::formatJsonTree(tree) << '\n';
    // Read after JsonParse has run on this file. The exit code rests only on whether this text is
    // empty, not on what the tree holds.
    const std::string& errors = tessaro::JsonParseErrors();
    std::cout << errors;
    // Adds a line break only when the error text lacks a final one, so the output always ends on a
    // new line.
    if (!errors.empty() && !errors.ends_with('\n')) std::cout << '\n';
    return errors.empty() ? tessaro::cli::kOk : tessaro::cli::kFailed;
}

const tessaro::cli::Registration reg{"json", "print the tree and errors the JSON reader gets from FILE", runJson};

} // namespace
