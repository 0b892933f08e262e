#pragma once
// clsNetsh: the PC's WiFi hosted network (the soft access point a WiFi device
// under test joins). It checks that the network exists and runs, starts it
// when stopped, and collects what the device needs: name, key, the PC's
// address and mask on that network, and the address for the device.
//
// Everything goes through the operating system's command-line tools (netsh,
// ipconfig, arp, found on PATH) and their Italian-language output; see
// netsh_script.h for the script files and netsh_output.h for the parsing.
// Nothing throws: failures are a false result with an `errore` text.
// Two calls with the same index must not overlap (they share their files).

#include "cloud/shell.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tessaro::cloud {

class clsNetsh {
public:
    bool HostedNetwork_Enable = false;     // true once found running and all data collected
    std::string HostedNetwork_SSID;        // network name
    std::string HostedNetwork_Password;    // network key (user security key)
    std::string HostedNetwork_IP;          // the PC's IPv4 address on the hosted network
    std::string HostedNetwork_Subnetmask;  // its subnet mask
    std::string Device_IP;                 // HostedNetwork_IP with its last group plus 1
    bool SKIP_ON_XP = false;               // on Windows XP, treat the network as present

    // A pause of the given milliseconds that lets the host's events run.
    using Pause = std::function<void(int milliseconds)>;

    // Reads the OS information (Leggi_Versione_OS) for this thread.
    clsNetsh();

    // Runs command `Index` (1..8, see netsh_script.h) and parses its output
    // into `result` (lines ending with CR LF). False with `errore` set on a
    // failure ("ERRORE check file" / "ERRORE shell file" + CR LF + path, or
    // "[E0] ..." on Windows XP); `result` is then empty.
    bool Esegui_Netsh(std::int16_t Index, std::string& result, std::string& errore);

    // True unless the system is Windows XP.
    bool HostedNetwork_Compatibile() const;

    // First call: checks the network, starts it when stopped, collects its
    // data. Later calls (HostedNetwork_Enable true) re-check SSID and state
    // only. True when the network is usable; otherwise `errore` holds the
    // tagged "[E1]".."[E13]" message (it stays empty when the tools answered
    // but a value came back empty, e.g. no security key).
    bool HostedNetwork_Get(std::string& errore);

    // Folder of the script and output files. Default: defaultScriptFolder().
    // It must exist and be writable by the user only, or every command fails
    // with "ERRORE check file".
    void setScriptFolder(const std::filesystem::path& folder);
    const std::filesystem::path& scriptFolder();

    // The 500 ms pause after each script run; default platform::pauseMs,
    // which lets the host's events run.
    void setPause(Pause pause);

    // Where "Errore scrittura file" goes (title "Messaggio", error icon); not
    // owned; default: nowhere.
    void setMessageBox(platform::MessageBox* box) { box_ = box; }

private:
    std::filesystem::path folder_;
    Pause pause_;
    platform::MessageBox* box_ = nullptr;
};

} // namespace tessaro::cloud
