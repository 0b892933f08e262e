#pragma once
// Reading parameter files written on either system: text files saved on
// Windows are usually Windows-1252, newer ones UTF-8, some with a byte-order
// mark. Everything comes out as UTF-8.

#include <string>
#include <string_view>

namespace ombrino::detail {

// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Windows-1252 to UTF-8. The five bytes that code page leaves unassigned map to
// the C1 controls of the same value, as Windows itself does.
std::string windows1252ToUtf8(std::string_view bytes);

// The whole file as UTF-8: a leading UTF-8 byte-order mark is dropped, text that
// is not valid UTF-8 is read as Windows-1252. A file that cannot be opened or
// read gives "" (callers treat that as an empty file).
std::string readParameterFile(const std::string& path);

} // namespace ombrino::detail
