/*
 * Works out the folder whose Params the commands read. A non-empty given path always wins and is
 * only made absolute and tidied. Otherwise each candidate is tested by pointing a silent
 * clsPercorsi at it and checking whether any of the six parameter files it locates exists. The
 * program's own folder is tried first, then the installed sample folder, then the one in the
 * source tree. If none holds a parameter file, the program's folder is returned anyway.
 */
#include "cli/app_path.h"

#include "paths/percorsi.h"
#include "platform/recording_message_box.h"

#include <QCoreApplication>

#include <array>
#include <filesystem>

namespace tessaro::cli {

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 6> kParameterFiles = {
    "param_percorsi.dat", "param_configurazione.dat", "param_guasti.dat",
    "param_micro.dat",    "param_settaggi.dat",       "param_cloud.dat"};

// Normalises the path lexically, then drops trailing slashes but keeps a lone "/". For example,
// "/opt/app/." becomes "/opt/app/" and then "/opt/app".
std::string withoutTrailingSeparator(fs::path folder) {
    std::string text = folder.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Errors from is_regular_file go into ec instead of throwing, so an unreadable location simply
// counts as not found. The first file that exists ends the search.
bool findsParameterFiles(const std::string& appPath) {
    platform::RecordingMessageBox silent;
    ombrino::clsPercorsi percorsi(silent);
    percorsi.set_App_Path(appPath);
    std::error_code ec;
    for (const char* name : kParameterFiles)
        if (fs::is_regular_file(percorsi.GetPathFileParam(name), ec)) return true;
    return false;
}

} // namespace

std::string resolveAppPath(const std::string& given) {
    if (!given.empty()) return withoutTrailingSeparator(fs::absolute(given));
    const std::string program = withoutTrailingSeparator(QCoreApplication::applicationDirPath().toStdString());
    if (findsParameterFiles(program)) return program;
    // Installed, the sample sits in the data folder beside the programs' one;
    // in a build tree, in the source tree.
    for (const fs::path& sample : {fs::path(program) / TESSARO_SAMPLE_APP_DIR_FROM_BIN,
                                   fs::path(TESSARO_SAMPLE_APP_DIR_IN_SOURCE)}) {
        const std::string folder = withoutTrailingSeparator(sample);
        if (findsParameterFiles(folder)) return folder;
    }
    return program;
}

} // namespace tessaro::cli
