// tessaro hostednetwork: check (and start) the PC's WiFi hosted network and
// print what a WiFi device under test needs to join it.

#include "cli/command.h"
#include "cloud/netsh.h"
#include "cloud/netsh_script.h"
#include "platform/console_message_box.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>
#include <utility>
#include <vector>

namespace {

using tessaro::cloud::clsNetsh;

// Calls clsNetsh's HostedNetwork_Get, which according to the usage text checks the hosted network
// and starts it if needed through script files. The five resulting text values are printed as
// name: value lines or as one compact JSON object. values lists those members by name for the text
// output, the JSON output and incompleteMessage, so all three use the same names and order. A
// false result with no error text is reported as the list of empty values.
void printUsage(std::ostream& out) {
    out << "Usage: tessaro hostednetwork [--json] [--script-folder DIR]\n"
           "Checks the PC's WiFi hosted network, starts it when it is stopped, and prints\n"
           "its SSID, key, address and subnet mask and the address for the device.\n"
           "Runs netsh, ipconfig and arp from PATH through the script files\n"
           "netsh_wlan_<n>.sh, kept in the program's folder, or in\n"
           "$XDG_DATA_HOME/tessaro (~/.local/share/tessaro) when others can write the\n"
           "program's folder or the user cannot; --script-folder chooses another folder,\n"
           "which only the user may write.\n"
           "  --json   print one JSON object (member names as keys, and \"errore\")\n";
}

// Pointers into net, valid only while net exists; the order is SSID, password, IP, subnet mask,
// device IP.
std::vector<std::pair<const char*, const std::string*>> values(const clsNetsh& net) {
    return {{"HostedNetwork_SSID", &net.HostedNetwork_SSID},
            {"HostedNetwork_Password", &net.HostedNetwork_Password},
            {"HostedNetwork_IP", &net.HostedNetwork_IP},
            {"HostedNetwork_Subnetmask", &net.HostedNetwork_Subnetmask},
            {"Device_IP", &net.Device_IP}};
}

// The tools answered, but a value came back empty: say which.
std::string incompleteMessage(const clsNetsh& net) {
    // With an empty password and device IP the message ends "empty: HostedNetwork_Password,
    // Device_IP".
    std::string missing;
    for (const auto& [name, value] : values(net))
        if (value->empty()) missing += std::string(missing.empty() ? "" : ", ") + name;
    return "hosted network data incomplete, empty: " + missing;
}

int runHostedNetwork(const tessaro::cli::Args& args) {
    bool json = false;
    std::string folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Help returns as soon as it is met, so arguments after it are not checked, while a bad
        // argument before it is a usage error.
        if (args[i] == "--help" || args[i] == "-h") {
            printUsage(std::cout);
            return tessaro::cli::kOk;
        }
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--script-folder" && i + 1 < args.size()) {
            folder = args[++i];
        } else {
            std::cerr << "tessaro hostednetwork: unexpected argument '" << args[i] << "'\n";
            printUsage(std::cerr);
            return tessaro::cli::kUsage;
        }
    }

    clsNetsh net;
    // Without --script-folder, clsNetsh chooses the folder itself.
    if (!folder.empty()) net.setScriptFolder(folder);
    tessaro::platform::ConsoleMessageBox box;
    net.setMessageBox(&box);
    std::string errore;
    const bool ok = net.HostedNetwork_Get(errore);
    // Gives a reason when the tools answered but left values empty.
    if (!ok && errore.empty()) errore = incompleteMessage(net);

    // JSON is printed even on failure, with errore filled in; plain text is printed only on
    // success.
    if (json) {
        QJsonObject object;
        object["HostedNetwork_Enable"] = net.HostedNetwork_Enable;
        for (const auto& [name, value] : values(net)) object[name] = QString::fromStdString(*value);
        object["errore"] = QString::fromStdString(ok ? std::string() : errore);
        std::cout << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() << '\n';
    } else if (ok) {
        for (const auto& [name, value] : values(net)) std::cout << name << ": " << *value << '\n';
    }
    // On failure the error goes to standard error in both output modes.
    if (!ok) {
        std::cerr << errore << '\n';
        return tessaro::cli::kFailed;
    }
    return tessaro::cli::kOk;
}

const tessaro::cli::Registration reg{"hostednetwork", "check, start and describe the PC's WiFi hosted network",
                                     runHostedNetwork};

} // namespace
