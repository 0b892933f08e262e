#pragma once
// The folder whose Params a command uses (option --app-path).

#include <string>

namespace tessaro::cli {

// given (made absolute, no trailing separator) when not empty; otherwise the
// program's own folder when its Params folder, its parent's or its
// grandparent's holds a parameter file; otherwise the folder of the sample
// Params shipped with the program.
std::string resolveAppPath(const std::string& given);

} // namespace tessaro::cli
