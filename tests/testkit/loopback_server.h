#pragma once
// Test servers on loopback run by Debian's python3: a script prints its
// port(s) on the first line of standard output and serves until stopped.
// The server dies with the test process (no server left behind by a crash).

#include "testkit/testkit.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

class PythonServer {
public:
    PythonServer() = default;
    ~PythonServer() { stop(); }
    PythonServer(const PythonServer&) = delete;
    PythonServer& operator=(const PythonServer&) = delete;

    // Runs the script text with args and waits (up to 10 s) for its first
    // line; false when none came.
    bool start(const std::string& scriptText, const std::vector<std::string>& args);
    // The first line the script printed, without its line end.
    const std::string& firstLine() const { return line_; }
    void stop();

private:
    TempDir scratch_;
    int pid_ = -1;
    std::string line_;
};

// pyftpdlib serving root to user "user", password "secret": one port with
// machine listings (MLSD), one with LIST only.
class FtpServer {
public:
    static constexpr const char* kUser = "user";
    static constexpr const char* kPassword = "secret";

    bool start(const std::filesystem::path& root);
    void stop() { server_.stop(); }
    int machinePort = 0;
    int plainPort = 0;

private:
    PythonServer server_;
};

} // namespace testkit
