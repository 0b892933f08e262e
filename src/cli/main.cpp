// tessaro: command-line front of the device toolset.

#include "cli/command.h"

#include <QCoreApplication>

#include <iostream>

namespace {

// Each subcommand name is padded to a 16-character column, so "info" gets 12 spaces before its
// summary; a name of 16 or more characters gets a single space instead.
void printUsage(std::ostream& out) {
    out << "Usage: tessaro [--version] [--help] SUBCOMMAND [ARGS...]\n"
           "Program, test and commission the devices of the RS-485 bus.\n\n"
           "Subcommands (tessaro SUBCOMMAND --help for each):\n";
    for (const auto& [name, command] : tessaro::cli::commands())
        out << "  " << name << std::string(name.size() < 16 ? 16 - name.size() : 1, ' ') << command.summary << '\n';
    out << "\nExit codes: 0 success, 1 the operation failed, 2 usage error.\n";
}

} // namespace

// Only the first argument is examined here: help, version or a subcommand name; every argument
// after the subcommand goes to that command's run, whose return value is the exit code.
int main(int argc, char** argv) {
    // Qt's event loop carries serial notifications and timers for device work.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("tessaro");

    // argv[0], the program name, is left out, so args[0] is the first real argument.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printUsage(std::cerr);
        return tessaro::cli::kUsage;
    }
    // Help that was asked for goes to standard output with kOk, while a missing or unknown
    // subcommand prints the same text to standard error with kUsage.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printUsage(std::cout);
        return tessaro::cli::kOk;
    }
    if (args[0] == "--version") {
        std::cout << "tessaro " << TESSARO_VERSION << '\n';
        return tessaro::cli::kOk;
    }
    auto it = tessaro::cli::commands().find(args[0]);
    if (it == tessaro::cli::commands().end()) {
        std::cerr << "tessaro: unknown subcommand '" << args[0] << "'\n\n";
        printUsage(std::cerr);
        return tessaro::cli::kUsage;
    }
    return it->second.run(std::vector<std::string>(args.begin() + 1, args.end()));
}
