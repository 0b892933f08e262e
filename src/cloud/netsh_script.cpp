/*
 * Builds the shell scripts that run the hosted-network commands and chooses the folder they live
 * in. netshCommand maps an index 1..8 onto kCommands, netshScriptPath and netshOutputPath derive
 * both file names from folder and index, and netshScriptContent joins them into one redirecting
 * line. createScript writes a new script exclusively, while isPrivateFolder and isTrustedScript
 * check owner and group/other write bits through stat. defaultScriptFolder prefers the program
 * folder and falls back to a per-user data folder.
 */
#include "cloud/netsh_script.h"

#include <QCoreApplication>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::cloud {

namespace {

// Index i reads element i-1; entries 1 and 7 hold the same command line.
constexpr std::array<std::string_view, 8> kCommands = {
    "netsh wlan show hostednetwork",
    "netsh wlan start hostednetwork",
    "netsh wlan stop hostednetwork",
    "netsh wlan show networks",
    "ipconfig /all",
    "netsh wlan show hostednetwork setting=security",
    "netsh wlan show hostednetwork",
    "arp -a",
};

constexpr std::string_view kScriptPrefix = "netsh_wlan_";
constexpr std::string_view kScriptExtension = ".sh";
constexpr std::string_view kOutputExtension = ".txt";
constexpr std::string_view kDataFolderName = "tessaro";

// The owner must be the effective user and neither the group-write nor the other-write bit may be
// set; the owner's own write bit is not looked at.
bool ownedAndNotSharedWritable(const struct stat& st) {
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Backslash-escapes the four characters that keep a meaning inside shell double quotes, so
// "/x/a$b.txt" becomes "/x/a\$b.txt" within the quotes.
std::string quotedForShell(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
        out += c;
    }
    return out + '"';
}

// Uses Qt's application folder when an application object exists, else the /proc/self/exe link; an
// empty path on failure makes defaultScriptFolder skip this folder.
std::filesystem::path programFolder() {
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath().toStdString();
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : exe.parent_path();
}

// XDG_DATA_HOME counts only when set to an absolute path; with HOME unset the fallback starts at
// "/".
std::filesystem::path dataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
        return std::filesystem::path(xdg) / kDataFolderName;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/") / ".local" / "share" / kDataFolderName;
}

} // namespace

std::string_view netshCommand(std::int16_t index) {
    // Example: index 8 gives kCommands[7], "arp -a"; 0 or 9 give an empty view.
    if (index < 1 || index > static_cast<std::int16_t>(kCommands.size())) return {};
    return kCommands[static_cast<std::size_t>(index - 1)];
}

std::filesystem::path netshScriptPath(const std::filesystem::path& folder, std::int16_t index) {
    return folder / (std::string(kScriptPrefix) + std::to_string(index) + std::string(kScriptExtension));
}

std::filesystem::path netshOutputPath(const std::filesystem::path& script) {
    // Works on a copy: "netsh_wlan_3.sh" gives "netsh_wlan_3.txt".
    return std::filesystem::path(script).replace_extension(kOutputExtension);
}

std::string netshScriptContent(std::int16_t index, const std::filesystem::path& folder) {
    const auto output = netshOutputPath(netshScriptPath(folder, index));
    // Example for index 5 and folder /d: ipconfig /all > "/d/netsh_wlan_5.txt".
    return std::string(netshCommand(index)) + " > " + quotedForShell(output.string());
}

bool isPrivateFolder(const std::filesystem::path& folder) {
    struct stat st {};
    // stat follows links, so a symbolic link to a directory meeting the checks passes too.
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ownedAndNotSharedWritable(st);
}

bool isTrustedScript(const std::filesystem::path& script) {
    struct stat st {};
    return ::stat(script.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ownedAndNotSharedWritable(st);
}

bool createScript(const std::filesystem::path& script, std::string_view content) {
    // With O_CREAT and O_EXCL any existing file or link at the path makes the open fail, so
    // nothing present is overwritten and the call returns false.
    const int fd = ::open(script.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && !content.empty()) {
        const auto written = ::write(fd, content.data(), content.size());
        // A write interrupted by a signal is retried; any other negative or zero count ends the
        // loop as a failure.
        if (written < 0 && errno == EINTR) continue;
        ok = written > 0;
        if (ok) content.remove_prefix(static_cast<std::size_t>(written));
    }
    // close runs on every path and its failure also counts; any failure removes the partly written
    // file.
    ok = (::close(fd) == 0) && ok;
    if (!ok) ::unlink(script.c_str());
    return ok;
}

std::filesystem::path defaultScriptFolder() {
    const auto own = programFolder();
    // The program folder is taken only when it passes isPrivateFolder and access reports it
    // writable.
    if (!own.empty() && isPrivateFolder(own) && ::access(own.c_str(), W_OK) == 0) return own;
    const auto data = dataFolder();
    std::error_code ec;
    // Only a missing folder is created, parents with default modes and the last level with 0700;
    // errors are not reported, so the returned folder may still not exist.
    if (!std::filesystem::exists(data, ec)) {
        std::filesystem::create_directories(data.parent_path(), ec);
        ::mkdir(data.c_str(), 0700);
    }
    return data;
}

} // namespace tessaro::cloud
