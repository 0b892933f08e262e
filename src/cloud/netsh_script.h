#pragma once
// The hosted-network command table and the script files that run it.
//
// On Windows each command runs from a batch file "netsh_wlan_<index>.bat"
// whose one line redirects the tool's output to "%cd%\netsh_wlan_<index>.txt".
// Here the script is a shell script with the same name and ".sh" in place of
// ".bat", holding the same single line (no line end) with the script folder
// written in place of "%cd%", because the script is never run from a changed
// current directory. It is run by /bin/sh, which finds the tools (netsh,
// ipconfig, arp) on PATH.
//
// Scripts are executed, so they are only trusted in a folder that only the
// user can write, and only when the user owns them and nobody else can write
// them. A script that exists is used as it is, whatever its content: a site
// may have adapted it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaro::cloud {

constexpr std::int16_t kNetshShowHostedNetwork = 1;
constexpr std::int16_t kNetshStartHostedNetwork = 2;
constexpr std::int16_t kNetshStopHostedNetwork = 3;
constexpr std::int16_t kNetshShowNetworks = 4;
constexpr std::int16_t kNetshIpconfig = 5;
constexpr std::int16_t kNetshShowSecurity = 6;
constexpr std::int16_t kNetshShowClients = 7;
constexpr std::int16_t kNetshArp = 8;

// The command line of `index` (1..8), "" outside the table.
std::string_view netshCommand(std::int16_t index);

// folder/netsh_wlan_<index>.sh
std::filesystem::path netshScriptPath(const std::filesystem::path& folder, std::int16_t index);

// The output file the script writes: its path with ".txt" for ".sh".
std::filesystem::path netshOutputPath(const std::filesystem::path& script);

// The script's one line, without a line end: the command, " > ", and the
// output file in double quotes (characters special inside shell double
// quotes are escaped, so any folder name stays one word).
std::string netshScriptContent(std::int16_t index, const std::filesystem::path& folder);

// True for an existing folder owned by the effective user that neither its
// group nor others can write.
bool isPrivateFolder(const std::filesystem::path& folder);

// True for a regular file (links followed) owned by the effective user that
// neither its group nor others can write.
bool isTrustedScript(const std::filesystem::path& script);

// Creates `script` with `content` (mode 0600); false when it already exists or
// cannot be written completely (nothing is left behind then).
bool createScript(const std::filesystem::path& script, std::string_view content);

// The program's own folder when only the user can write it; otherwise
// $XDG_DATA_HOME/tessaro (default ~/.local/share/tessaro), created with mode
// 0700 when missing.
std::filesystem::path defaultScriptFolder();

} // namespace tessaro::cloud
