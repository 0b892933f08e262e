/*
 * Converts between byte vectors and std::string one char per byte by reinterpreting the same
 * storage, and formats bytes as space-separated uppercase hex.
 */
#include "support/text_codec.h"

namespace tessaro {

std::string bytesToString(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes stringToBytes(std::string_view text) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                 reinterpret_cast<const std::uint8_t*>(text.data()) + text.size());
}

std::string hexDump(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        // A space goes before every byte but the first; for 0x2A, c >> 4 is 2 and c & 0x0F is 10,
        // giving "2A".
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

} // namespace tessaro
