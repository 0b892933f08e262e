/*
 * Runs the operating system's network tools for clsNetsh and reads back what they printed.
 * Esegui_Netsh runs command Index through a script file in a private folder. It removes the old
 * output file first, waits for the shell, pauses, then reads the new output and parses it with
 * Leggi_Output_Netsh into CR LF lines. HostedNetwork_Get chains those commands: show, start if
 * stopped, security key, ipconfig. It reads fixed line positions of each parsed result and stores
 * them in the object's public fields, which later calls reuse. The tagged texts below are the
 * errore values of each step.
 */
#include "cloud/netsh.h"

#include "cloud/netsh_output.h"
#include "cloud/netsh_script.h"
#include "cloud/sys_info.h"
#include "platform/event_pump.h"


#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace tessaro::cloud {

namespace {

// The pause runs after the shell returns and before the output file is checked.
constexpr int kOutputSettleMs = 500;
constexpr const char* kCrLf = "\r\n";

constexpr const char* kCheckFileFailed = "ERRORE check file";
constexpr const char* kShellFileFailed = "ERRORE shell file";
constexpr const char* kWriteFailedTitle = "Messaggio";
constexpr const char* kWriteFailedText = "Errore scrittura file";

constexpr const char* kE0 = "[E0] HostedNetwork non compatibile con XP";
constexpr const char* kE1 = "[E1] HostedNetwork non compatibile con XP";
constexpr const char* kE2 = "[E2] Controllo HostedNetwork PC fallito:";
constexpr const char* kE3 = "[E3] Controllo HostedNetwork PC fallito: SSID o stato non corretto";
constexpr const char* kE4 = "[E4] Controllo HostedNetwork PC fallito. Numero parametri non valido";
constexpr const char* kE5 = "[E5] Controllo HostedNetwork PC fallito:";
constexpr const char* kE6 = "[E6] Errore avvio HostedNetwork PC:";
constexpr const char* kE7 = "[E7] Controllo HostedNetwork PC fallito. Numero parametri non valido";
constexpr const char* kE8 = "[E8] Errore avvio HostedNetwork PC.";
constexpr const char* kE9 = "[E9] Controllo HostedNetwork PC:";
constexpr const char* kE10 = "[E10] Controllo HostedNetwork PC fallito. Numero parametri non valido";
constexpr const char* kE11 = "[E11] Recupero password HostedNetwork PC fallito:";
constexpr const char* kE12 = "[E12] Recupero IP e Subnetmask HostedNetwork PC fallito:";
constexpr const char* kE13 = "[E13] Controllo HostedNetwork PC fallito. Numero parametri non valido (D)";

// These match the state codes the parser writes for "non avviata" (0) and "avviato" (1).
constexpr long long kStateStarted = 1;
constexpr long long kStateNotStarted = 0;
// This matches the "1" the start parser writes when the first line reports "avviata".
constexpr long long kStartSucceeded = 1;

// A named function, so that setPause can fall back to it when given an empty Pause.
void eventPumpingPause(int milliseconds) {
    platform::pauseMs(milliseconds);
}

std::string readWholeFile(const std::filesystem::path& file) {
    // A file that cannot be opened reads as "".
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Line `n` (0-based) of a split result; a missing line reads as empty.
std::string lineOf(const std::vector<std::string>& lines, std::size_t n) {
    return n < lines.size() ? lines[n] : std::string();
}

// "a.b.c.d" with d increased by 1; "" when the address has fewer than four groups.
std::string nextAddress(const std::string& ip) {
    std::vector<std::string> groups;
    std::string::size_type start = 0;
    for (;;) {
        const auto dot = ip.find('.', start);
        groups.push_back(ip.substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (groups.size() < 4) return {};
    // A last group that is not a number reads as 0, so "a.b.c.x" becomes "a.b.c.1". Groups after
    // the fourth are copied unchanged.
    groups[3] = std::to_string(leadingNumber(groups[3]) + 1);
    std::string out = groups[0];
    for (std::size_t i = 1; i < groups.size(); ++i) out += "." + groups[i];
    return out;
}

} // namespace

clsNetsh::clsNetsh() : pause_(eventPumpingPause) {
    Leggi_Versione_OS();
}

void clsNetsh::setScriptFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // An absolute path keeps later script and output paths independent of the current directory.
    folder_ = std::filesystem::absolute(folder, ec);
    if (ec) folder_ = folder;
}

const std::filesystem::path& clsNetsh::scriptFolder() {
    // The default is chosen on first use, so a folder set earlier wins.
    if (folder_.empty()) folder_ = defaultScriptFolder();
    return folder_;
}

void clsNetsh::setPause(Pause pause) {
    // Storing an empty std::function would throw std::bad_function_call at the 500 ms pause.
    pause_ = pause ? std::move(pause) : Pause(eventPumpingPause);
}

bool clsNetsh::HostedNetwork_Compatibile() const {
    return !osInfo().isWindowsXP;
}

bool clsNetsh::Esegui_Netsh(std::int16_t Index, std::string& result, std::string& errore) {
    errore.clear();
    result.clear();
    // The arp command is allowed on Windows XP; the other commands are not. SKIP_ON_XP only
    // suppresses the message, and the result is still false.
    if (Index != kNetshArp && osInfo().isWindowsXP) {
        if (!SKIP_ON_XP) errore = kE0;
        return false;
    }

    const std::filesystem::path folder = scriptFolder();
    const auto script = netshScriptPath(folder, Index);
    const std::string scriptUnusable = std::string(kCheckFileFailed) + kCrLf + script.string();
    // Scripts are executed: only from a folder nobody else can write into.
    if (netshCommand(Index).empty() || !isPrivateFolder(folder)) {
        errore = scriptUnusable;
        return false;
    }
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and is never
    // written through. A failed write only shows the box, and isTrustedScript then decides.
    if (!std::filesystem::exists(std::filesystem::symlink_status(script, ec)) &&
        !createScript(script, netshScriptContent(Index, folder)) && box_ != nullptr) {
        box_->show(std::string(kWriteFailedText) + kCrLf + script.string(), kWriteFailedTitle,
                   platform::MessageIcon::Error);
    }
    if (!isTrustedScript(script)) {
        errore = scriptUnusable;
        return false;
    }

    // A run that writes nothing must never be read from the previous run's file.
    const auto output = netshOutputPath(script);
    const std::string outputMissing = std::string(kCheckFileFailed) + kCrLf + output.string();
    // If the old output cannot be removed, the command fails rather than read stale text.
    std::filesystem::remove(output, ec);
    if (std::filesystem::exists(std::filesystem::symlink_status(output, ec))) {
        errore = outputMissing;
        return false;
    }

    bool showMessage = false;
    if (!Esegui_Shell_Attendi(script.string(), {}, WindowStyle::Hidden, showMessage, false, nullptr, folder)) {
        // The shell opens the output file before it looks for the tool.
        std::filesystem::remove(output, ec);
        errore = std::string(kShellFileFailed) + kCrLf + script.string();
        return false;
    }
    pause_(kOutputSettleMs);
    if (!std::filesystem::is_regular_file(output, ec)) {
        errore = outputMissing;
        return false;
    }
    // The raw output is parsed by command index. An empty output gives an empty result while the
    // call still returns true.
    result = Leggi_Output_Netsh(Index, readWholeFile(output));
    return true;
}

bool clsNetsh::HostedNetwork_Get(std::string& errore) {
    errore.clear();
    std::string result;

    // Runs a command; on its failure `errore` is `tag` + CR LF + its message.
    const auto run = [&](std::int16_t index, const char* tag) {
        std::string failure;
        if (Esegui_Netsh(index, result, failure)) return true;
        errore = std::string(tag) + kCrLf + failure;
        return false;
    };
    // The result's lines when there are at least `count`; otherwise `errore`
    // is `tag` + CR LF + the result in quotation marks.
    const auto linesOf = [&](std::size_t count, const char* tag) -> std::optional<std::vector<std::string>> {
        auto lines = splitResultLines(result);
        if (lines.size() >= count) return lines;
        errore = std::string(tag) + kCrLf + "\"" + result + "\"";
        return std::nullopt;
    };

    // On XP the network is never checked. With SKIP_ON_XP the call succeeds without collecting any
    // data.
    if (osInfo().isWindowsXP) {
        if (SKIP_ON_XP)
            HostedNetwork_Enable = true;
        else
            errore = kE1;
        return errore.empty() && HostedNetwork_Enable;
    }

    if (HostedNetwork_Enable) {
        // A failed command clears HostedNetwork_Enable. A short result sets errore but leaves the
        // flag as it was. Either way the call returns false.
        if (!run(kNetshShowHostedNetwork, kE2)) {
            HostedNetwork_Enable = false;
        } else if (const auto state = linesOf(2, kE4)) {
            HostedNetwork_Enable =
                lineOf(*state, 0) == HostedNetwork_SSID && leadingNumber(lineOf(*state, 2)) == kStateStarted;
            if (!HostedNetwork_Enable) errore = kE3;
        }
        return errore.empty() && HostedNetwork_Enable;
    }

    // First check: is it there, and running?
    if (!run(kNetshShowHostedNetwork, kE5)) return false;
    const auto state = linesOf(2, kE10);
    if (!state) return false;
    HostedNetwork_SSID = lineOf(*state, 0);
    const long long stateCode = leadingNumber(lineOf(*state, 2));
    // Any code other than 0 or 1, such as -1 for "non disponibile", is reported with the state
    // text.
    if (stateCode == kStateNotStarted) {
        if (!run(kNetshStartHostedNetwork, kE8)) return false;
        const auto start = linesOf(2, kE7);
        if (!start) return false;
        // The start result is laid out as text and code, and only code 1 counts as started.
        if (leadingNumber(lineOf(*start, 1)) != kStartSucceeded) {
            errore = std::string(kE6) + kCrLf + "'" + lineOf(*start, 0) + "'";
            return false;
        }
    } else if (stateCode != kStateStarted) {
        errore = std::string(kE9) + kCrLf + "'" + lineOf(*state, 0) + "' " + lineOf(*state, 1);
        return false;
    }

    if (!run(kNetshShowSecurity, kE11)) return false;
    // The security key is the first line of its result. When no key is found, this stays "" and
    // fails the final check without an errore.
    HostedNetwork_Password = lineOf(splitResultLines(result), 0);

    if (!run(kNetshIpconfig, kE12)) return false;
    const auto adapter = linesOf(3, kE13);
    if (!adapter) return false;
    HostedNetwork_IP = lineOf(*adapter, 1);
    HostedNetwork_Subnetmask = lineOf(*adapter, 2);
    Device_IP = nextAddress(HostedNetwork_IP);

    // Any empty value makes the call return false with errore still empty.
    HostedNetwork_Enable = !HostedNetwork_SSID.empty() && !HostedNetwork_Password.empty() &&
                           !HostedNetwork_IP.empty() && !HostedNetwork_Subnetmask.empty() && !Device_IP.empty();
    return HostedNetwork_Enable;
}

} // namespace tessaro::cloud
