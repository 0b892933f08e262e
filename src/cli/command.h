#pragma once
// Subcommand registry of the command line. A subcommand file defines
//   static const tessaro::cli::Registration reg{"name", "one-line summary", run};
// where run(args) gets the arguments after the subcommand's name.
//
// Exit codes: 0 success, 1 the operation failed, 2 usage error.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tessaro::cli {

enum Exit : int { kOk = 0, kFailed = 1, kUsage = 2 };

using Args = std::vector<std::string>;
using Handler = std::function<int(const Args&)>;

struct Command {
    std::string summary;
    Handler run;
};

std::map<std::string, Command>& commands();

struct Registration {
    Registration(const std::string& name, const std::string& summary, Handler run);
};

} // namespace tessaro::cli
