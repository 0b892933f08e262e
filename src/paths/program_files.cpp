/*
 * Reads the program-files folders from the environment and drops their trailing separators. The
 * plain folder falls back to /opt when the variable is unset or empty, and the x86 one falls back
 * to "".
 */
#include "paths/program_files.h"

#include "paths/name_lookup.h"

#include <cstdlib>

namespace ombrino::detail {

namespace {

constexpr const char* kDefaultProgramFiles = "/opt";

std::string folderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    std::string folder = value ? value : "";
    while (folder.size() > 1 && folder.back() == kSeparator) folder.pop_back();
    return folder;
}

} // namespace

std::string programFilesFolder() {
    std::string folder = folderFromEnvironment("ProgramFiles");
    return folder.empty() ? kDefaultProgramFiles : folder;
}

std::string programFilesX86FromEnvironment() {
    return folderFromEnvironment("ProgramFiles(x86)");
}

} // namespace ombrino::detail
