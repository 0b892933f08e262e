/*
 * Provides canned Italian outputs of the Windows network tools and a fake toolchain for running
 * code against them on a POSIX shell. StubTools writes netsh, ipconfig and arp shell scripts into
 * a bin folder. Each script appends its call to calls.log, picks an answer name from its arguments
 * and prints that name's .out file, then exits with the .exit status if one was written. Tests
 * call answer before running the code under test, and keep a PathGuard holding StubTools::path
 * alive so the stubs are found first. privateFolder prepares the owner-only script folder.
 */
#pragma once
// Stand-ins for netsh, ipconfig and arp: shell scripts on PATH that print
// Italian tool output (CR LF line ends) chosen per test, and log each call.

#include "testkit/testkit.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace netsh_stubs {

// Outputs of the Italian-language tools.
inline constexpr std::string_view kShowRunning =
    "\r\nImpostazioni rete ospitata\r\n"
    "--------------------------\r\n"
    "    Modalità               : Consentito\r\n"
    "    Nome SSID              : \"TessaroNet\"\r\n"
    "    Numero massimo di client : 100\r\n"
    "    Autenticazione         : WPA2-Personal\r\n"
    "    Crittografia           : CCMP\r\n"
    "\r\n"
    "Stato rete ospitata\r\n"
    "-------------------\r\n"
    "    Stato                  : Avviato\r\n"
    "    BSSID                  : 02:1a:2b:3c:4d:5e\r\n"
    "    Tipo radio             : 802.11n\r\n"
    "    Canale                 : 11\r\n"
    "    Numero di client       : 1\r\n"
    "        a4:cf:12:00:11:22        Autenticato\r\n"
    "\r\n";

// Stopped state with no BSSID, channel or client lines, so a client lookup finds nothing.
inline constexpr std::string_view kShowStopped =
    "\r\nImpostazioni rete ospitata\r\n"
    "--------------------------\r\n"
    "    Modalità               : Consentito\r\n"
    "    Nome SSID              : \"TessaroNet\"\r\n"
    "\r\n"
    "Stato rete ospitata\r\n"
    "-------------------\r\n"
    "    Stato                  : Non avviata\r\n"
    "\r\n";

// The unavailable state, with the dashed heading rules and the blank lines between sections left
// out.
inline constexpr std::string_view kShowUnavailable =
    "\r\nImpostazioni rete ospitata\r\n"
    "    Nome SSID              : \"TessaroNet\"\r\n"
    "Stato rete ospitata\r\n"
    "    Stato                  : Non disponibile\r\n";

// For start and stop only the first line is parsed, so the trailing blank line adds nothing.
inline constexpr std::string_view kStartOk = "La rete ospitata è stata avviata.\r\n\r\n";
// The first line of this failure reply is the text the start step quotes in its E6 message.
inline constexpr std::string_view kStartFailed =
    "Impossibile avviare la rete ospitata.\r\n"
    "Il gruppo o la risorsa non è nello stato corretto per eseguire l'operazione richiesta.\r\n\r\n";
inline constexpr std::string_view kStopOk = "La rete ospitata è stata arrestata.\r\n\r\n";

// Two visible networks, each named on an "SSID n :" line; the parse lists just their names.
inline constexpr std::string_view kNetworks =
    "\r\nNome interfaccia : Wi-Fi\r\n"
    "Attualmente sono visibili 2 reti.\r\n"
    "\r\n"
    "SSID 1 : CasaRossi\r\n"
    "    Tipo di rete            : Infrastruttura\r\n"
    "    Autenticazione          : WPA2-Personal\r\n"
    "\r\n"
    "SSID 2 : Ufficio\r\n"
    "    Tipo di rete            : Infrastruttura\r\n"
    "\r\n";

// Only the user key line holds the password. The system key line and the usage line, whose case
// differs, must be skipped.
inline constexpr std::string_view kSecurity =
    "\r\nImpostazioni protezione rete ospitata\r\n"
    "-------------------------------------\r\n"
    "    Autenticazione         : WPA2-Personal\r\n"
    "    Crittografia           : CCMP\r\n"
    "    Chiave di sicurezza di sistema : 8c1d2e3f\r\n"
    "    Chiave di sicurezza utente : Segreta123\r\n"
    "    Utilizzo chiave di sicurezza utente : Permanente\r\n"
    "\r\n";

inline std::string ipconfigWith(std::string_view hostedAddress) {
    return "\r\nConfigurazione IP di Windows\r\n"
           "\r\n"
           "   Nome host . . . . . . . . . . . . . . : PC-COLLAUDO\r\n"
           "\r\n"
           "Scheda Ethernet Ethernet:\r\n"
           "\r\n"
           "   Suffisso DNS specifico per connessione: \r\n"
           "   Descrizione . . . . . . . . . . . . . : Intel(R) Ethernet Connection\r\n"
           "   Indirizzo fisico. . . . . . . . . . . : 00-11-22-33-44-55\r\n"
           "   Indirizzo IPv4. . . . . . . . . . . . : 10.0.0.5(Preferenziale)\r\n"
           "   Subnet mask . . . . . . . . . . . . . : 255.255.0.0\r\n"
           "   Gateway predefinito . . . . . . . . . : 10.0.0.1\r\n"
           "\r\n"
           "Scheda LAN wireless Connessione alla rete locale (LAN)* 12:\r\n"
           "\r\n"
           "   Suffisso DNS specifico per connessione: \r\n"
           "   Descrizione . . . . . . . . . . . . . : Microsoft Hosted Network Virtual Adapter\r\n"
           "   Indirizzo fisico. . . . . . . . . . . : 02-1A-2B-3C-4D-5E\r\n"
           "   DHCP abilitato. . . . . . . . . . . . : No\r\n"
           "   Indirizzo IPv6 locale rispetto al collegamento . : fe80::1c2d:3e4f:5a6b:7c8d%23(Preferenziale)\r\n"
           "   Indirizzo IPv4. . . . . . . . . . . . : " +
           std::string(hostedAddress) +
           "(Preferenziale)\r\n"
           "   Subnet mask . . . . . . . . . . . . . : 255.255.255.0\r\n"
           "   Gateway predefinito . . . . . . . . . : \r\n"
           "   NetBIOS su TCP/IP . . . . . . . . . . : Attivato\r\n"
           "\r\n";
}

// ipconfig of a PC whose wireless adapter has no hosted network.
inline constexpr std::string_view kIpconfigNoHostedAdapter =
    "\r\nConfigurazione IP di Windows\r\n"
    "\r\n"
    "Scheda LAN wireless Wi-Fi:\r\n"
    "\r\n"
    "   Descrizione . . . . . . . . . . . . . : Intel(R) Wireless-AC 9560\r\n"
    "   Indirizzo fisico. . . . . . . . . . . : 00-AA-BB-CC-DD-EE\r\n"
    "   Indirizzo IPv4. . . . . . . . . . . . : 192.168.1.20(Preferenziale)\r\n"
    "\r\n";

// One dynamic entry among static ones. The parse keeps only the dynamic entry's physical address,
// with its dashes turned into colons.
inline constexpr std::string_view kArp =
    "\r\nInterfaccia: 192.168.137.1 --- 0x17\r\n"
    "  Indirizzo Internet    Indirizzo fisico      Tipo\r\n"
    "  192.168.137.45        a4-cf-12-00-11-22     dinamico\r\n"
    "  192.168.137.255       ff-ff-ff-ff-ff-ff     statico\r\n"
    "  224.0.0.22            01-00-5e-00-00-16     statico\r\n"
    "\r\n";

// Sets PATH for its lifetime and puts the previous value back.
class PathGuard {
public:
    // Remembers PATH only if it was set, so the destructor can tell an empty value from no value
    // at all.
    explicit PathGuard(const std::string& path) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    // Puts the earlier PATH back, or removes PATH if there was none, so nested guards unwind in
    // reverse order.
    ~PathGuard() {
        if (old_)
            ::setenv("PATH", old_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    // Copying is disabled so the old value is put back exactly once.
    PathGuard(const PathGuard&) = delete;
    PathGuard& operator=(const PathGuard&) = delete;
    // Falls back to /usr/bin:/bin when PATH is unset, so the stub path still reaches the shell's
    // own tools.
    static std::string current() {
        const char* path = std::getenv("PATH");
        return path != nullptr ? path : "/usr/bin:/bin";
    }

private:
    std::optional<std::string> old_;
};

// The stub tools in `bin`. An answer is the output of one command:
// "show", "start", "stop", "networks", "security", "ipconfig", "arp", and
// "afterstart" (what "show" prints once "start" has run). answerStatus sets
// the command's exit status.
class StubTools {
public:
    // Writes all three tools at construction, so a test only has to add answers.
    explicit StubTools(std::filesystem::path bin) : bin_(std::move(bin)) {
        std::filesystem::create_directories(bin_);
        // netsh matches its whole argument string. Any other arguments exit 1 with no output,
        // though the call is still logged because logging comes first. A start copies
        // afterstart.out over show.out when that file exists, so a later show reports the network
        // running.
        writeTool("netsh",
                  "case \"$*\" in\n"
                  "  \"wlan show hostednetwork\") f=show ;;\n"
                  "  \"wlan start hostednetwork\") f=start ;;\n"
                  "  \"wlan stop hostednetwork\") f=stop ;;\n"
                  "  \"wlan show networks\") f=networks ;;\n"
                  "  \"wlan show hostednetwork setting=security\") f=security ;;\n"
                  "  *) exit 1 ;;\n"
                  "esac\n"
                  "if [ $f = start ] && [ -f \"$d/afterstart.out\" ]; then cp \"$d/afterstart.out\" \"$d/show.out\"; fi\n");
        // ipconfig and arp ignore their arguments and always print the same answer.
        writeTool("ipconfig", "f=ipconfig\n");
        writeTool("arp", "f=arp\n");
    }

    // Binary mode keeps the CR LF line ends byte for byte. A second answer for the same command
    // replaces the first.
    void answer(std::string_view command, std::string_view output) const {
        std::ofstream(bin_ / (std::string(command) + ".out"), std::ios::binary) << output;
    }
    // The tool prints its answer first and then exits with this status, so a test can give a
    // command both output and a failure status.
    void answerStatus(std::string_view command, int status) const {
        std::ofstream(bin_ / (std::string(command) + ".exit")) << status;
    }

    // The tool calls so far, one "tool arguments" line each.
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        // Every tool call appends one line, so the vector is in call order.
        std::istringstream log(testkit::readFile(bin_ / "calls.log"));
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        return lines;
    }

    // PATH with the stubs first (the shell's own tools stay reachable).
    std::string path() const { return bin_.string() + ":" + PathGuard::current(); }

private:
    // Every tool gets the same header, which finds the script's own folder and logs "name args",
    // then the choose fragment, which must set f. The tail prints f.out and exits with f.exit. A
    // command with no answer prints nothing and exits 0.
    void writeTool(const std::string& name, const std::string& choose) const {
        const auto file = bin_ / name;
        std::ofstream(file, std::ios::binary)
            << "#!/bin/sh\n"
               "d=\"$(dirname \"$0\")\"\n"
               "printf '%s\\n' \"" << name << " $*\" >> \"$d/calls.log\"\n"
            << choose
            << "if [ -f \"$d/$f.out\" ]; then cat \"$d/$f.out\"; fi\n"
               "if [ -f \"$d/$f.exit\" ]; then exit \"$(cat \"$d/$f.exit\")\"; fi\n"
               "exit 0\n";
        // The default replace mode leaves owner rights only, and these include execute so the
        // shell can run the file.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    // The answer, exit and log files all sit next to the tools in this folder.
    std::filesystem::path bin_;
};

// A folder only its owner can write, as the script folder must be.
inline std::filesystem::path privateFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // Replacing the rights drops any group or other bits left by the process umask, so the folder
    // passes the owner-only check.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    return folder;
}

} // namespace netsh_stubs
