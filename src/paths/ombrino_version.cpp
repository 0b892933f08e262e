/*
 * Returns the library's version as a fixed string literal, "major.minor.patch".
 */
#include "paths/ombrino_version.h"

namespace ombrino {
const char* version() { return "0.1.0"; }
} // namespace ombrino
