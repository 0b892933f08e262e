/*
 * Test helpers with no shared state: a byte comparison that reports where two strings part, hex
 * text to bytes, a self-deleting temporary folder with file writing, whole-file reading, finding a
 * built program under the build directory, and running a shell command to capture its standard
 * output and exit code. Each call stands alone.
 */
#include "testkit/testkit.h"

#include "support/text_codec.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testkit {

::testing::AssertionResult sameBytes(std::string_view actual, std::string_view expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    // Counts the common prefix; when one string is a prefix of the other the offset is the shorter
    // size, e.g. "ab" against "abc" reports offset 2.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure()
           << "byte strings differ at offset " << at << " (sizes " << actual.size() << " and "
           << expected.size() << ")\n  actual:   " << tessaro::hexDump(actual)
           << "\n  expected: " << tessaro::hexDump(expected);
}

std::string fromHex(std::string_view hex) {
    std::string out;
    // -1 means no high nibble is waiting; any character that is not a hex digit is skipped, so "C2
    // 88" and "C288" decode alike.
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        if (high < 0) {
            high = v;
        } else {
            // Example: "C2" gives 12*16+2 = 194, stored as the char with that byte value.
            out += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    // A lone trailing digit, as in "C2 8", cannot form a byte, so it is an error rather than being
    // dropped.
    if (high >= 0) throw std::invalid_argument("fromHex: odd number of digits");
    return out;
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // Retries with a new random suffix until create_directory reports a fresh folder, so an
    // existing folder is never reused.
    for (;;) {
        path_ = base / ("tessaro-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view bytes) const {
    auto file = path_ / name;
    // Lets names such as "sub/file.bin" create their folders first; the stream closes when out
    // leaves scope.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::filesystem::path builtProgram(std::string_view name) {
    const char* dir = std::getenv("TESSARO_BUILD_DIR");
    // Without TESSARO_BUILD_DIR the search starts at the current directory.
    std::filesystem::path base = dir ? dir : ".";
    // The first existing candidate wins; the empty entry checks base itself last.
    for (auto sub : {"src/cli", "tools/devsim", "src/app", ""}) {
        auto candidate = base / sub / name;
        if (std::filesystem::exists(candidate)) return candidate;
    }
    // Nothing found: returns a path that does not exist, so the caller's run fails.
    return base / name;
}

ProgramRun runCommand(const std::string& shellCommand) {
    FILE* pipe = popen(shellCommand.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string output;
    char buffer[4096];
    // Reads until the command closes its standard output; standard error is not captured.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose gives a wait status; a command ended by a signal reports -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

} // namespace testkit
