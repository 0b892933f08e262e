// The JSON parameter files: param_percorsi.dat and the four read by Inzializza.

#include "paths/percorsi.h"

#include "paths/name_lookup.h"
#include "paths/parameter_text.h"
#include "support/json_parse.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace ombrino {

namespace {

constexpr std::string_view kInvalidFile = "File non valido.";
constexpr std::string_view kObjectExpected = "File non valido: manca l'oggetto JSON principale.";
constexpr std::string_view kArrayMissing = "File non valido: manca l'elenco ";
constexpr std::string_view kCrLf = "\r\n";

// Builds a two-line failure text: the message, CR LF, then the path.
std::string failureFor(std::string_view message, const std::string& path) {
    std::string text(message);
    text.append(kCrLf).append(path);
    return text;
}

// A relative path in param_percorsi.dat is relative to the application folder,
// wherever the process was started from.
std::string anchoredToApplication(std::string path) {
    // Backslashes are converted first, so "dati\x.db" becomes "dati/x.db" and then "./dati/x.db".
    std::replace(path.begin(), path.end(), detail::kWindowsSeparator, detail::kSeparator);
    // Relative means non-empty and not starting with the separator, '%' or "./"; "/opt/x.db" and
    // "%APPDATA%/x.db" pass unchanged, and an empty path stays empty.
    const bool relative = !path.empty() && path.front() != detail::kSeparator && path.front() != '%' &&
                          !path.starts_with("./");
    return relative ? "./" + path : path;
}

} // namespace

// Error box with a single OK button, titled m_msgbox_title.
void clsPercorsi::showInvalidFile(const std::string& path) {
    m_message_box.show(failureFor(kInvalidFile, path), m_msgbox_title, tessaro::platform::MessageIcon::Error,
                       tessaro::platform::MessageButtons::Ok);
}

// Three outcomes: nullopt for a missing or empty file; a default-constructed JsonValue, after
// showing the invalid-file box, when the root is neither an object nor an array; otherwise the
// parsed tree.
std::optional<tessaro::JsonValue> clsPercorsi::readJsonFile(const std::string& path) {
    if (!detail::fileExists(path)) return std::nullopt;
    const std::string text = detail::readParameterFile(path);
    if (text.empty()) return std::nullopt;
    tessaro::JsonValue tree = tessaro::JsonParse(text);
    if (!tree.isDictionary() && !tree.isCollection()) {
        showInvalidFile(path);
        return tessaro::JsonValue();
    }
    return tree;
}

// Only an array root gives a failure text; otherwise target takes the root's dictionary pointer.
std::string clsPercorsi::readWholeObject(const std::string& path, Dictionary& target) {
    auto tree = readJsonFile(path);
    if (!tree) return {};
    if (tree->isCollection()) return failureFor(kObjectExpected, path);
    // Text that is no JSON at all leaves none.
    target = tree->dictionaryPtr();
    return {};
}

bool clsPercorsi::readPercorsiFile(const std::string& path) {
    // Unlike the other files, a missing or unreadable one is simply empty here.
    const std::string text = detail::fileExists(path) ? detail::readParameterFile(path) : std::string();
    // false means no path was read and the three members keep their previous values.
    if (text.empty()) return false;
    const tessaro::JsonValue tree = tessaro::JsonParse(text);
    if (!tree.isDictionary()) {
        showInvalidFile(path);
        return false;
    }
    const std::array<std::pair<std::string*, std::string_view>, 3> keys = {{
        {&m_percorso_db, "db"},
        {&m_percorso_db_commesse, "db_commesse"},
        {&m_tftpd32_exe, "tftpd32"},
    }};
    // Each text value is anchored to the application folder, then passed through Convert_Path
    // before it replaces the member.
    for (const auto& [target, key] : keys) {
        // An absent key reads as "", a value that is no text (null, object,
        // array) leaves the path as it was.
        if (auto value = tree[key].toText()) *target = Convert_Path(anchoredToApplication(*value));
    }
    return true;
}

std::string clsPercorsi::Leggi_Configurazione() {
    auto tree = readJsonFile(m_percorso_configurazione);
    // No file, an empty file or an empty tree returns "" with nothing changed.
    if (!tree || tree->isEmpty()) return {};
    if (!tree->isDictionary()) return failureFor(kObjectExpected, m_percorso_configurazione);
    // FAMIGLIE is optional: when it is absent or not an array, m_param_famiglie keeps its previous
    // value.
    if (auto famiglie = (*tree)["FAMIGLIE"].collectionPtr()) m_param_famiglie = famiglie;
    return {};
}

// The micro and cloud files each take the whole root object.
std::string clsPercorsi::Leggi_Micro() { return readWholeObject(m_percorso_micro, m_param_micro); }

std::string clsPercorsi::Leggi_Settaggi() {
    auto tree = readJsonFile(m_percorso_settaggi);
    if (!tree || tree->isEmpty()) return {};
    if (!tree->isDictionary()) return failureFor(kObjectExpected, m_percorso_settaggi);
    const std::array<std::pair<Collection*, std::string_view>, 4> arrays = {{
        {&m_param_settaggi_enum_clienti, "ENUM_CLIENTE"},
        {&m_param_settaggi_enum_sw, "ENUM_SW"},
        {&m_param_settaggi_mask_hw, "MASK_HW"},
        {&m_param_settaggi_configurazioni, "CONFIGURAZIONI"},
    }};
    // Arrays are replaced in table order, so a missing one returns after the earlier ones were
    // already set: without MASK_HW, ENUM_CLIENTE and ENUM_SW are updated while MASK_HW and
    // CONFIGURAZIONI stay as they were.
    for (const auto& [target, key] : arrays) {
        auto collection = (*tree)[key].collectionPtr();
        if (!collection) {
            std::string message(kArrayMissing);
            // Gives e.g. 'File non valido: manca l'elenco "MASK_HW".', followed by CR LF and the
            // path.
            message.append("\"").append(key).append("\".");
            return failureFor(message, m_percorso_settaggi);
        }
        *target = collection;
    }
    return {};
}

std::string clsPercorsi::Leggi_Cloud() { return readWholeObject(m_percorso_cloud, m_param_cloud); }

} // namespace ombrino
