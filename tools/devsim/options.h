#pragma once
// Command-line options of tessaro-devsim.

#include "devsim/device_model.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaro::devsim {

struct ProgramOptions {
    DeviceOptions device;
    std::string tty;  // a real serial device to serve instead of a pseudo-terminal
    std::string link; // a symbolic link to create to the pseudo-terminal
    bool verbose = false;
    bool help = false;
};

// Parses the arguments after the program name; on a usage error returns
// nothing and sets error.
std::optional<ProgramOptions> parseOptions(const std::vector<std::string>& args, std::string& error);

// The --help text.
std::string helpText();

} // namespace tessaro::devsim
