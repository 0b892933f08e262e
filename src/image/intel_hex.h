#pragma once
// Intel HEX records and the small text and sum helpers of the image readers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessaro::image {

namespace hexrecord {
constexpr std::uint8_t kData = 0x00;
constexpr std::uint8_t kEndOfFile = 0x01;
constexpr std::uint8_t kExtendedSegmentAddress = 0x02;
constexpr std::uint8_t kStartSegmentAddress = 0x03;
constexpr std::uint8_t kExtendedLinearAddress = 0x04;
constexpr std::uint8_t kStartLinearAddress = 0x05;
} // namespace hexrecord

struct HexRecord {
    std::uint8_t count = 0;
    std::uint16_t address = 0;
    std::uint8_t type = 0;
    std::array<std::uint8_t, 255> data{};
    bool checksumOk = false; // the last pair equals the two's complement of the sum of all others
};

enum class HexLineError { None, TooShort, LengthMismatch, NotHex };

// Parses one line without its line end. The first character (normally ":")
// is not checked. A line must hold exactly 11 + 2 * count characters.
HexLineError parseHexLine(std::string_view line, HexRecord& record);

// One record as a line with its checksum and CR LF (data: at most 255 bytes).
std::string formatHexRecord(std::uint8_t type, std::uint16_t address, std::string_view data);

// Calls onLine(line) for every line of text, without its CR LF or LF end;
// onLine returns false to stop.
template <typename F> void forEachLine(std::string_view text, F&& onLine) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::size_t stop = end;
        if (stop > at && text[stop - 1] == '\r') --stop;
        if (!onLine(text.substr(at, stop - at))) return;
        at = next;
    }
}

// Flash checksum: the 16-bit sum of ((byte + 1) AND 0xFF), so erased bytes
// (0xFF) add nothing.
std::uint16_t flashChecksum(std::span<const std::uint8_t> bytes, std::uint16_t start = 0);

// value as `digits` upper-case hexadecimal digits, zero-filled on the left.
std::string hexUpper(std::uint32_t value, int digits);

// Each byte as two lower-case hexadecimal digits, no separators.
std::string hexLower(std::string_view bytes);

} // namespace tessaro::image
