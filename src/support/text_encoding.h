#pragma once
// Text files written on Windows: UTF-8 when they are valid UTF-8, otherwise
// Windows-1252 (the ANSI code page the parameter files were written in).

#include <string>
#include <string_view>

namespace tessaro {

// Appends one code point (at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

bool isValidUtf8(std::string_view bytes);

// Windows-1252 bytes to UTF-8 (the five unassigned bytes map to U+FFFD).
std::string windows1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252, for the one-byte text fields of firmware files:
// what the code page cannot hold, and malformed UTF-8, becomes "?".
std::string utf8ToWindows1252(std::string_view utf8);

// The bytes of a text file as UTF-8: a UTF-8 byte-order mark is kept (the JSON reader
// skips it), valid UTF-8 is returned as is, anything else is read as Windows-1252.
std::string textFileToUtf8(std::string_view bytes);

} // namespace tessaro
