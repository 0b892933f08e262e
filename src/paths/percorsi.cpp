#include "paths/percorsi.h"

#include "paths/name_lookup.h"
#include "paths/program_files.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace ombrino {

using detail::findFile;
using detail::findFolder;
using detail::joinPath;
using detail::kSeparator;
using detail::kWindowsSeparator;

namespace {

constexpr std::string_view kParamsFolder = "Params";
constexpr std::string_view kPercorsiFile = "param_percorsi.dat";
constexpr std::string_view kProgramFilesX86Marker = "%ProgramFiles(x86)%";
constexpr std::string_view kProgramFilesMarker = "%ProgramFiles%";
constexpr std::string_view kX86Suffix = " (x86)";
constexpr std::string_view kTftpdMissing = "Tftpd32 non trovato.";
constexpr std::string_view kTftpdHint = "Modificare il percorso in param_percorsi.dat";
constexpr std::string_view kCrLf = "\r\n";

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

bool isSeparator(char c) { return c == kSeparator || c == kWindowsSeparator; }

// Everything up to and including the last separator; "" when there is none.
std::string folderOf(const std::string& path) {
    const std::size_t cut = path.rfind(kSeparator);
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// path cut at its last separator, not counting a separator in the last
// position; nullopt when there is no separator left to cut at.
std::optional<std::string> parentOf(const std::string& path) {
    if (path.size() < 2) return std::nullopt;
    const std::size_t cut = path.rfind(kSeparator, path.size() - 2);
    if (cut == std::string::npos) return std::nullopt;
    return path.substr(0, cut);
}

// The parameter file nome in folder's "Params" sub-folder, if it exists.
std::optional<std::string> findInParams(const std::string& folder, std::string_view nome) {
    const auto params = findFolder(folder, kParamsFolder);
    if (!params) return std::nullopt;
    return findFile(*params, nome);
}

} // namespace

clsPercorsi::clsPercorsi(tessaro::platform::MessageBox& messageBox)
    : m_message_box(messageBox),
      m_program_files(detail::programFilesFolder()),
      m_program_files_x86(detail::programFilesX86FromEnvironment()) {}

std::string clsPercorsi::Dir_DB() const { return folderOf(m_percorso_db); }

std::string clsPercorsi::Dir_DB_Commesse() const { return folderOf(m_percorso_db_commesse); }

bool clsPercorsi::DB_Exist() const { return detail::fileExists(m_percorso_db); }

bool clsPercorsi::DB_Commesse_Exist() const { return detail::fileExists(m_percorso_db_commesse); }

// A command line runs from anywhere, so without a database folder the folders
// hang off the application folder rather than the current directory.
std::string clsPercorsi::folderBesideDatabase(std::string_view name) const {
    std::string base = Dir_DB();
    if (base.empty()) base = m_app_path;
    if (auto found = findFolder(base, name)) return *found;
    return joinPath(base, name);
}

std::string clsPercorsi::Dir_Params() const { return folderBesideDatabase(kParamsFolder); }
std::string clsPercorsi::Dir_Psk() const { return folderBesideDatabase("Psk"); }
std::string clsPercorsi::Dir_Log() const { return folderBesideDatabase("Log"); }
std::string clsPercorsi::Dir_Settings() const { return folderBesideDatabase("Settings"); }

std::string clsPercorsi::Tftpd32_Exe() {
    if (!m_tftpd32_exe.empty() && !detail::fileExists(m_tftpd32_exe)) {
        std::string text(kTftpdMissing);
        text.append(kCrLf).append(m_tftpd32_exe).append(kCrLf).append(kTftpdHint);
        m_message_box.show(text, m_msgbox_title, tessaro::platform::MessageIcon::Warning,
                           tessaro::platform::MessageButtons::Ok);
        // Cleared so that the warning comes once, until the paths are read again.
        m_tftpd32_exe.clear();
    }
    return m_tftpd32_exe;
}

std::string clsPercorsi::GetPathFileParam(const std::string& nome, const std::string& Init_Dir) const {
    if (!Init_Dir.empty()) {
        if (auto found = findFile(Init_Dir, nome)) return *found;
    } else if (auto found = findInParams(m_app_path, nome)) {
        return *found;
    }
    std::string candidate = Init_Dir.empty() ? joinPath(joinPath(m_app_path, kParamsFolder), nome)
                                             : joinPath(Init_Dir, nome);
    // The parent's and the grandparent's Params folders, for programs installed
    // side by side below one folder that holds the shared parameters.
    std::string folder = m_app_path;
    for (int level = 0; level < 2; ++level) {
        auto parent = parentOf(folder);
        if (!parent) break;
        folder = parent->empty() ? std::string(1, kSeparator) : *parent;
        candidate = joinPath(joinPath(folder, kParamsFolder), nome);
        if (auto found = findInParams(folder, nome)) return *found;
    }
    return candidate;
}

std::string clsPercorsi::Convert_Path(const std::string& path_file) const {
    std::string path = path_file;
    if (!path.empty()) {
        std::string x86 = m_program_files_x86;
        if (x86.empty()) {
            x86 = m_program_files + std::string(kX86Suffix);
            std::error_code ec;
            if (!std::filesystem::is_directory(x86, ec)) x86 = m_program_files;
        }
        replaceAll(path, kProgramFilesX86Marker, x86);
        replaceAll(path, kProgramFilesMarker, m_program_files);
    }
    // The application-folder marker counts only as a path element of its own:
    // the tail of a parent reference ("../data") is left alone.
    std::string out;
    out.reserve(path.size() + m_app_path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool marker = path[i] == '.' && i + 1 < path.size() && isSeparator(path[i + 1]) &&
                            (i == 0 || isSeparator(path[i - 1]));
        if (marker) {
            out += m_app_path;
            out += kSeparator;
            ++i;
        } else {
            out += path[i];
        }
    }
    return out;
}

std::string clsPercorsi::GetPathFilePercorsi() {
    const std::string percorsi = GetPathFileParam(std::string(kPercorsiFile));
    m_percorso_configurazione = GetPathFileParam("param_configurazione.dat");
    m_percorso_guasti = GetPathFileParam("param_guasti.dat");
    m_percorso_micro = GetPathFileParam("param_micro.dat");
    m_percorso_settaggi = GetPathFileParam("param_settaggi.dat");
    m_percorso_cloud = GetPathFileParam("param_cloud.dat");

    if (!readPercorsiFile(percorsi)) return percorsi;

    // The database's own Params folder wins over the one found near the program.
    const std::string params = Dir_Params();
    const std::array<std::pair<std::string*, std::string_view>, 5> overrides = {{
        {&m_percorso_configurazione, "param_configurazione.dat"},
        {&m_percorso_guasti, "param_guasti.dat"},
        {&m_percorso_micro, "param_micro.dat"},
        {&m_percorso_settaggi, "param_settaggi.dat"},
        {&m_percorso_cloud, "param_cloud.dat"},
    }};
    for (const auto& [path, name] : overrides)
        if (auto found = findFile(params, name)) *path = *found;
    return percorsi;
}

std::string clsPercorsi::Inzializza(const std::string& strPath, const std::string& strTitle) {
    m_app_path = strPath;
    m_msgbox_title = strTitle;
    GetPathFilePercorsi();
    for (auto step : {&clsPercorsi::Leggi_Configurazione, &clsPercorsi::Leggi_Micro, &clsPercorsi::Leggi_Settaggi,
                      &clsPercorsi::Leggi_Guasti, &clsPercorsi::Leggi_Cloud}) {
        std::string failure = (this->*step)();
        if (!failure.empty()) return failure;
    }
    return {};
}

} // namespace ombrino
