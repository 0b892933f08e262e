#pragma once
// Shared test helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace testkit {

// EXPECT_TRUE(testkit::sameBytes(actual, expected)): on a difference prints
// both byte strings as hexadecimal, one above the other, with the first
// differing offset.
::testing::AssertionResult sameBytes(std::string_view actual, std::string_view expected);

// Hexadecimal text ("C2 88 19", blanks optional) to a byte string.
std::string fromHex(std::string_view hex);

// A fresh temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    // Writes bytes to a file below the folder (creating subfolders), returns its path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& file);

// Path of a program built by this project (e.g. "tessaro", "tessaro-devsim").
std::filesystem::path builtProgram(std::string_view name);

// A shell command run to its end: its exit code (-1 when it did not exit
// normally) and what it wrote on standard output.
struct ProgramRun {
    int exitCode;
    std::string output;
};
ProgramRun runCommand(const std::string& shellCommand);

} // namespace testkit
