/*
 * Keeps the subcommand table in a function-local static, so registrations made during static
 * initialisation in any file find it built.
 */
#include "cli/command.h"

namespace tessaro::cli {

std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> all;
    return all;
}

Registration::Registration(const std::string& name, const std::string& summary, Handler run) {
    // A repeated name replaces the earlier entry.
    commands()[name] = Command{summary, std::move(run)};
}

} // namespace tessaro::cli
