#pragma once
// For the Intel HEX targets: with the first input byte odd, every line that
// starts with ":" and holds whole hexadecimal pairs gets the right checksum
// pair, so that mutations reach the record types and addresses instead of
// stopping at a checksum.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tessaro::fuzz {

inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

inline void fixLineChecksum(std::string& text, std::size_t begin, std::size_t end) {
    if (end - begin < 3 || text[begin] != ':' || (end - begin - 1) % 2 != 0) return;
    unsigned sum = 0;
    for (std::size_t at = begin + 1; at + 2 < end; at += 2) {
        const int high = hexDigit(text[at]), low = hexDigit(text[at + 1]);
        if (high < 0 || low < 0) return;
        sum += static_cast<unsigned>(high * 16 + low);
    }
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", (256 - sum % 256) % 256);
    text[end - 2] = pair[0];
    text[end - 1] = pair[1];
}

// The HEX text of an input: the bytes after the first, checksums fixed when it is odd.
inline std::string hexInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0) return text;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        const std::size_t lineEnd = end > begin && text[end - 1] == '\r' ? end - 1 : end;
        fixLineChecksum(text, begin, lineEnd);
        begin = end + 1;
    }
    return text;
}

} // namespace tessaro::fuzz
