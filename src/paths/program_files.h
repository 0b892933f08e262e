#pragma once
// The platform's program-files folders, for "%ProgramFiles%" and
// "%ProgramFiles(x86)%" in parameter files. Linux has no such folders: the
// environment variables of those names are used when set, otherwise /opt.

#include <string>

namespace ombrino::detail {

// Where programs are installed: $ProgramFiles when set and not empty, else
// "/opt"; never with a trailing separator.
std::string programFilesFolder();

// $ProgramFiles(x86) when set and not empty (no trailing separator), else "".
std::string programFilesX86FromEnvironment();

} // namespace ombrino::detail
