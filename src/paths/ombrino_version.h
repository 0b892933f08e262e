#pragma once

namespace ombrino {
// Version of the library, "major.minor.patch".
const char* version();
} // namespace ombrino
