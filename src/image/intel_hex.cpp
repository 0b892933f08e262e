/*
 * Reads and writes single Intel HEX record lines and supplies the flash checksum and hexadecimal
 * text helpers used by the image readers. parseHexLine reports structural damage as an error code
 * but leaves a checksum mismatch to the caller through checksumOk, while formatHexRecord builds
 * the checksum itself.
 */
#include "image/intel_hex.h"

namespace tessaro::image {

namespace {

// Every byte value maps to its digit value, or to -1 if it is not a hexadecimal digit, so both
// letter cases pass with a single lookup.
constexpr std::array<std::int8_t, 256> kDigitValue = [] {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<std::int8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<std::int8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<std::int8_t>(c - 'a' + 10);
    return t;
}();

// The byte of the two digits at line[at], or -1 when they are not hexadecimal.
int pairAt(std::string_view line, std::size_t at) {
    const int high = kDigitValue[static_cast<unsigned char>(line[at])];
    const int low = kDigitValue[static_cast<unsigned char>(line[at + 1])];
    // Digit values 0..15 leave the sign bit clear, so the OR is negative only when one of the two
    // lookups gave -1. The caller must ensure that line[at + 1] exists.
    return (high | low) < 0 ? -1 : high * 16 + low;
}

} // namespace

HexLineError parseHexLine(std::string_view line, HexRecord& record) {
    // The 11 characters are the mark, count, address (four digits), type and checksum, so count
    // 0x10 needs exactly 43 characters.
    if (line.size() < 11) return HexLineError::TooShort;
    const int count = pairAt(line, 1);
    if (count < 0) return HexLineError::NotHex;
    // Checking the length here keeps every later pairAt call inside the line.
    if (line.size() != 11 + 2 * static_cast<std::size_t>(count)) return HexLineError::LengthMismatch;
    const int addrHigh = pairAt(line, 3);
    const int addrLow = pairAt(line, 5);
    const int type = pairAt(line, 7);
    if ((addrHigh | addrLow | type) < 0) return HexLineError::NotHex;
    unsigned sum = static_cast<unsigned>(count + addrHigh + addrLow + type);
    for (int i = 0; i < count; ++i) {
        const int b = pairAt(line, 9 + 2 * static_cast<std::size_t>(i));
        if (b < 0) return HexLineError::NotHex;
        record.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(b);
        sum += static_cast<unsigned>(b);
    }
    const int checksum = pairAt(line, 9 + 2 * static_cast<std::size_t>(count));
    if (checksum < 0) return HexLineError::NotHex;
    // On NotHex, record.data may already hold part of the line, but the other fields are left
    // unchanged.
    record.count = static_cast<std::uint8_t>(count);
    record.address = static_cast<std::uint16_t>(addrHigh * 256 + addrLow);
    record.type = static_cast<std::uint8_t>(type);
    // The outer % 256 turns a sum of 0x100 into checksum 0, not 256. A sum of 0x1FE expects a
    // checksum of 0x02.
    record.checksumOk = ((256 - sum % 256) % 256) == static_cast<unsigned>(checksum);
    return HexLineError::None;
}

std::string formatHexRecord(std::uint8_t type, std::uint16_t address, std::string_view data) {
    std::string raw;
    raw += static_cast<char>(data.size());
    raw += static_cast<char>(address >> 8);
    raw += static_cast<char>(address & 0xFF);
    raw += static_cast<char>(type);
    raw += data;
    unsigned sum = 0;
    for (unsigned char c : raw) sum += c;
    raw += static_cast<char>((256 - sum % 256) % 256);
    std::string line = ":";
    // Reserves the mark, two digits per raw byte and the CR LF.
    line.reserve(3 + raw.size() * 2);
    for (unsigned char c : raw) line += hexUpper(c, 2);
    return line + "\r\n";
}

std::uint16_t flashChecksum(std::span<const std::uint8_t> bytes, std::uint16_t start) {
    std::uint32_t sum = start;
    // The cast makes 0xFF + 1 wrap to 0. The 32-bit sum is cut to 16 bits on return.
    for (std::uint8_t b : bytes) sum += static_cast<std::uint8_t>(b + 1);
    return static_cast<std::uint16_t>(sum);
}

std::string hexUpper(std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits), '0');
    // Filling runs right to left and drops digits that do not fit, so hexUpper(0x1A3, 2) gives
    // "A3".
    for (int i = digits - 1; i >= 0 && value != 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return out;
}

std::string hexLower(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0x0F];
    }
    return out;
}

} // namespace tessaro::image
