#pragma once
// Reading parameter files written on either system: text files saved on
// Windows are usually Windows-1252, newer ones UTF-8, some with a byte-order
// mark. Everything comes out as UTF-8.

#include <string>

namespace ombrino::detail {

// The whole file as UTF-8: a leading UTF-8 byte-order mark is dropped, text that
// is not valid UTF-8 is read as Windows-1252. A file that cannot be opened or
// read gives "" (callers treat that as an empty file).
std::string readParameterFile(const std::string& path);

} // namespace ombrino::detail
