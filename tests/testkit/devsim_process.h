#pragma once
// tessaro-devsim started by a test: the device path it printed, stopped and
// waited for on destruction. Needs a QCoreApplication (see qt_app.h).

#include <memory>
#include <string>
#include <vector>

namespace testkit {

class DevsimProcess {
public:
    // Starts the program with args and waits (up to 10 s) for the device path;
    // path() is "" when it did not come (see errorOutput()).
    explicit DevsimProcess(const std::vector<std::string>& args = {});
    ~DevsimProcess();
    DevsimProcess(const DevsimProcess&) = delete;
    DevsimProcess& operator=(const DevsimProcess&) = delete;

    const std::string& path() const { return path_; }
    bool running() const;
    // Waits for the program to end by itself; its exit code, or -1 if still running.
    int waitForExit(int timeoutMs);
    // What the program wrote on standard error so far.
    std::string errorOutput();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

} // namespace testkit
