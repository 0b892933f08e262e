// tessaro params: which parameter files a program would use and what they hold.

#include "cli/app_path.h"
#include "cli/command.h"
#include "paths/percorsi.h"
#include "platform/recording_message_box.h"
#include "support/json_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using tessaro::JsonValue;
using tessaro::platform::MessageIcon;
using tessaro::platform::RecordingMessageBox;

constexpr const char* kTitle = "tessaro params";

// One entry of the ELENCO list: size is empty when the entry has no number under "size", and names
// get "" for MICRO items that are not text.
struct MicroGroup {
    std::optional<double> size;
    std::vector<std::string> names;
};

// found is whether path named a regular file when gather ran.
struct ParameterFile {
    std::string name;
    std::string path;
    bool found;
};

// Everything the command shows, gathered once for both output forms.
struct Report {
    std::vector<std::pair<std::string, std::string>> paths;  // member name, value
    std::vector<std::pair<std::string, bool>> checks;        // DB_Exist, DB_Commesse_Exist
    std::vector<ParameterFile> files;
    std::vector<MicroGroup> micro;
    // An empty optional means the accessor returned nothing, which prints as "(none)" or null; a
    // present zero is a real count.
    std::optional<std::size_t> famiglie;
    std::vector<std::pair<std::string, std::optional<std::size_t>>> settaggi;
    // nullopt means the parameter set was absent. An empty vector means it was present with no
    // entries, and it prints as nothing after the label.
    std::optional<std::vector<std::string>> guasti;
    std::optional<std::vector<std::string>> cloudIds;
    std::vector<RecordingMessageBox::Shown> messages;
    std::string errore;
};

// Any value without a text form becomes "", so a missing "id" or a numeric name still yields an
// entry.
std::string textOf(const JsonValue& value) { return value.toText().value_or(""); }

// An absent dictionary, or one whose ELENCO is not a collection, gives no groups. An entry whose
// MICRO is not a collection gives a group with no names. For example, {"ELENCO":[{"size":256}]}
// gives one group with size 256 and no names.
std::vector<MicroGroup> microGroups(const ombrino::clsPercorsi::Dictionary& micro) {
    std::vector<MicroGroup> groups;
    if (!micro) return groups;
    for (const JsonValue& entry : (*micro)["ELENCO"].isCollection() ? (*micro)["ELENCO"].collection()
                                                                    : tessaro::JsonCollection()) {
        MicroGroup group{entry["size"].toNumber(), {}};
        if (entry["MICRO"].isCollection())
            for (const JsonValue& name : entry["MICRO"].collection()) group.names.push_back(textOf(name));
        groups.push_back(std::move(group));
    }
    return groups;
}

// Distinguishes an absent collection (nullopt) from an empty one (0).
std::optional<std::size_t> countOf(const ombrino::clsPercorsi::Collection& collection) {
    if (!collection) return std::nullopt;
    return collection->count();
}

// Inzializza runs first because every accessor read below shows what it set. Its error text is
// kept, but gathering goes on, so a partial report is still shown when initialisation fails.
Report gather(ombrino::clsPercorsi& percorsi, RecordingMessageBox& box, const std::string& appPath) {
    Report r;
    r.errore = percorsi.Inzializza(appPath, kTitle);
    r.paths = {
        {"App_Path", percorsi.App_Path()},
        {"MSGBOX_TITLE", percorsi.MSGBOX_TITLE()},
        {"Percorso_DB", percorsi.Percorso_DB()},
        {"Percorso_DB_Commesse", percorsi.Percorso_DB_Commesse()},
        {"Dir_DB", percorsi.Dir_DB()},
        {"Dir_DB_Commesse", percorsi.Dir_DB_Commesse()},
        {"Dir_Params", percorsi.Dir_Params()},
        {"Dir_Psk", percorsi.Dir_Psk()},
        {"Dir_Log", percorsi.Dir_Log()},
        {"Dir_Settings", percorsi.Dir_Settings()},
        {"Percorso_Configurazione", percorsi.Percorso_Configurazione()},
        {"Percorso_Guasti", percorsi.Percorso_Guasti()},
        {"Percorso_Micro", percorsi.Percorso_Micro()},
        {"Percorso_Settaggi", percorsi.Percorso_Settaggi()},
        {"Percorso_Cloud", percorsi.Percorso_Cloud()},
        {"Tftpd32_Exe", percorsi.Tftpd32_Exe()},
    };
    r.checks = {{"DB_Exist", percorsi.DB_Exist()}, {"DB_Commesse_Exist", percorsi.DB_Commesse_Exist()}};
    // With an error_code, is_regular_file does not throw. A path it cannot inspect reports false
    // and shows as missing.
    std::error_code ec;
    auto file = [&](const std::string& name, const std::string& path) {
        r.files.push_back({name, path, std::filesystem::is_regular_file(path, ec)});
    };
    // param_percorsi.dat is located with GetPathFileParam; the other five come from their
    // Percorso_ accessors.
    file("param_percorsi.dat", percorsi.GetPathFileParam("param_percorsi.dat"));
    file("param_configurazione.dat", percorsi.Percorso_Configurazione());
    file("param_guasti.dat", percorsi.Percorso_Guasti());
    file("param_micro.dat", percorsi.Percorso_Micro());
    file("param_settaggi.dat", percorsi.Percorso_Settaggi());
    file("param_cloud.dat", percorsi.Percorso_Cloud());
    r.micro = microGroups(percorsi.Param_Micro());
    r.famiglie = countOf(percorsi.Param_Famiglie());
    r.settaggi = {{"ENUM_CLIENTE", countOf(percorsi.Param_Settaggi_Enum_Clienti())},
                  {"ENUM_SW", countOf(percorsi.Param_Settaggi_Enum_SW())},
                  {"MASK_HW", countOf(percorsi.Param_Settaggi_Mask_HW())},
                  {"CONFIGURAZIONI", countOf(percorsi.Param_Settaggi_Configurazioni())}};
    if (auto guasti = percorsi.Param_Guasti()) {
        r.guasti.emplace();
        // Section headings are kept in the order the sections are iterated.
        for (const auto& section : *guasti) r.guasti->push_back(section.heading);
    }
    if (auto cloud = percorsi.Param_Cloud()) {
        // Emplaced before DOMINI is checked, so a cloud file without a DOMINI list reports present
        // with no ids rather than absent.
        r.cloudIds.emplace();
        const JsonValue& domini = (*cloud)["DOMINI"];
        if (domini.isCollection())
            for (const JsonValue& account : domini.collection()) r.cloudIds->push_back(textOf(account["id"]));
    }
    // Copied last, so it holds every message shown during Inzializza and the Param_ reads above.
    r.messages = box.shown();
    return r;
}

// None, and any value outside the listed cases, gives "none".
const char* iconName(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return "information";
    case MessageIcon::Warning: return "warning";
    case MessageIcon::Error: return "error";
    case MessageIcon::Question: return "question";
    case MessageIcon::None: break;
    }
    return "none";
}

std::string sizeText(const std::optional<double>& size) {
    if (!size) return "?";
    // Whole values below 1e15 in magnitude print without decimals, for example 256.0 gives "256".
    // The bound keeps the cast to long long in range. Other values use std::to_string's six
    // decimals, so 0.5 gives "0.500000".
    if (*size == std::floor(*size) && std::abs(*size) < 1e15) return std::to_string(static_cast<long long>(*size));
    return std::to_string(*size);
}

// Message texts hold CR LF between lines; on a terminal each further line is indented.
std::string indentedLines(const std::string& text, const std::string& indent) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
        if (text[i] == '\n') out += indent;
    }
    return out;
}

void printText(const Report& r) {
    // Pads to width columns. A name already that long or longer still gets one space, so a
    // 30-character name keeps a gap before its value.
    auto pad = [](const std::string& s, std::size_t width) { return s + std::string(s.size() < width ? width - s.size() : 1, ' '); };
    for (const auto& [name, value] : r.paths) std::cout << pad(name, 26) << value << '\n';
    for (const auto& [name, value] : r.checks) std::cout << pad(name, 26) << (value ? "yes" : "no") << '\n';
    std::cout << "\nParameter files:\n";
    // "found    " and "missing  " are both nine characters, so the paths line up.
    for (const auto& f : r.files) std::cout << "  " << pad(f.name, 26) << (f.found ? "found    " : "missing  ") << f.path << '\n';
    std::cout << "\nMicrocontrollers (param_micro.dat):\n";
    if (r.micro.empty()) std::cout << "  (none)\n";
    for (std::size_t i = 0; i < r.micro.size(); ++i) {
        // Groups are numbered from 1 in ELENCO order.
        std::cout << "  " << i + 1 << ". page size " << sizeText(r.micro[i].size) << ":";
        for (const auto& name : r.micro[i].names) std::cout << ' ' << name;
        std::cout << '\n';
    }
    auto count = [](const std::optional<std::size_t>& n) { return n ? std::to_string(*n) : std::string("(none)"); };
    std::cout << "\nFamilies (FAMIGLIE): " << count(r.famiglie) << '\n';
    std::cout << "Settings (param_settaggi.dat):";
    for (const auto& [key, n] : r.settaggi) std::cout << ' ' << key << ' ' << count(n) << ';';
    std::cout << '\n';
    std::cout << "Fault sections (param_guasti.dat):";
    if (!r.guasti) std::cout << " (none)";
    else for (const auto& h : *r.guasti) std::cout << " [" << h << ']';
    std::cout << '\n';
    std::cout << "Cloud accounts (DOMINI ids):";
    if (!r.cloudIds) std::cout << " (none)";
    else for (const auto& id : *r.cloudIds) std::cout << ' ' << id;
    std::cout << '\n';
    std::cout << "\nMessages shown: " << r.messages.size() << '\n';
    for (const auto& m : r.messages)
        std::cout << "  [" << iconName(m.icon) << "] " << m.title << ": " << indentedLines(m.text, "    ") << '\n';
}

// QString::fromStdString reads the bytes as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

QJsonArray stringArray(const std::vector<std::string>& items) {
    QJsonArray array;
    for (const auto& item : items) array.append(q(item));
    return array;
}

// Absent optionals become JSON null through a default QJsonValue, and size stays a double.
// QJsonObject keeps its keys sorted, so the output is alphabetical, not in insertion order.
void printJson(const Report& r) {
    QJsonObject root;
    for (const auto& [name, value] : r.paths) root.insert(q(name), q(value));
    for (const auto& [name, value] : r.checks) root.insert(q(name), value);
    QJsonObject files;
    for (const auto& f : r.files) files.insert(q(f.name), QJsonObject{{"path", q(f.path)}, {"found", f.found}});
    root.insert("files", files);
    QJsonArray micro;
    for (const auto& g : r.micro)
        micro.append(QJsonObject{{"size", g.size ? QJsonValue(*g.size) : QJsonValue()}, {"MICRO", stringArray(g.names)}});
    root.insert("Param_Micro", micro);
    // Counts go through qint64 because QJsonValue takes no size_t.
    auto count = [](const std::optional<std::size_t>& n) { return n ? QJsonValue(static_cast<qint64>(*n)) : QJsonValue(); };
    root.insert("Param_Famiglie", count(r.famiglie));
    QJsonObject settaggi;
    for (const auto& [key, n] : r.settaggi) settaggi.insert(q(key), count(n));
    root.insert("Param_Settaggi", settaggi);
    root.insert("Param_Guasti", r.guasti ? QJsonValue(stringArray(*r.guasti)) : QJsonValue());
    root.insert("Param_Cloud", r.cloudIds ? QJsonValue(stringArray(*r.cloudIds)) : QJsonValue());
    QJsonArray messages;
    for (const auto& m : r.messages)
        messages.append(QJsonObject{{"title", q(m.title)}, {"text", q(m.text)}, {"icon", iconName(m.icon)}});
    root.insert("messages", messages);
    // errore is always written, even when empty. The text form instead prints it only on standard
    // error.
    root.insert("errore", q(r.errore));
    std::cout << QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

// Arguments are taken in order, so --help is honoured only if no bad argument comes before it. A
// repeated --app-path keeps the last value. With no --app-path, an empty string goes to
// resolveAppPath.
int runParams(const tessaro::cli::Args& args) {
    std::string appPath;
    bool json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << "Usage: tessaro params [--app-path DIR] [--json]\n"
                         "Reads the parameter files as a program in DIR would (default: this program's\n"
                         "folder, then the sample Params shipped with it) and shows every path, the files\n"
                         "found, the microcontroller table, the fault sections, the cloud accounts and\n"
                         "every message shown. Exit 1 when the initialisation failed.\n";
            return tessaro::cli::kOk;
        }
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--app-path") {
            if (i + 1 == args.size() || args[i + 1].empty()) {
                std::cerr << "tessaro params: --app-path needs a folder\n";
                return tessaro::cli::kUsage;
            }
            // The value is taken as given, even when it starts with "--".
            appPath = args[++i];
        } else {
            std::cerr << "tessaro params: unexpected argument '" << args[i] << "'\n"
                      << "Usage: tessaro params [--app-path DIR] [--json]\n";
            return tessaro::cli::kUsage;
        }
    }
    // gather reads shown() from this same box after percorsi has used it, so every message from
    // the reads is reported.
    RecordingMessageBox box;
    ombrino::clsPercorsi percorsi(box);
    const Report report = gather(percorsi, box, tessaro::cli::resolveAppPath(appPath));
    if (json) printJson(report);
    else printText(report);
    // The exit code depends only on the initialisation error. The error text goes to standard
    // error after the report, with CR LF turned into LF.
    if (report.errore.empty()) return tessaro::cli::kOk;
    std::cerr << indentedLines(report.errore, "") << '\n';
    return tessaro::cli::kFailed;
}

const tessaro::cli::Registration reg{"params", "show the paths and parameter files a program would use", runParams};

} // namespace
