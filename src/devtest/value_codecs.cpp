/*
 * Converts between command hexadecimal text and bytes, 32-bit integers and IEEE-754 singles.
 * pairAt reads every two-digit pair through Hex_Long, and replyDataByte and the four-pair reader
 * behind Hex_Single and Hex_Scalato build on it, so a missing or non-hexadecimal digit gives
 * nothing, or kScalatoUnreadable, never a partial value.
 */
#include "devtest/value_codecs.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace tessaro::devtest {

namespace {

constexpr std::size_t kReplyDataStart = 6;  // 1-based character of data byte 0
constexpr std::size_t kSingleDigits = 8;

// The bounds check precedes substr; two valid digits always fit a byte.
std::optional<std::uint8_t> pairAt(std::string_view text, std::size_t index0) {
    if (index0 + 2 > text.size()) return std::nullopt;
    const std::optional<std::int32_t> v = Hex_Long(text.substr(index0, 2));
    if (!v) return std::nullopt;
    return static_cast<std::uint8_t>(*v);
}

// Four pairs from index0 as a 32-bit pattern; firstIsLeast selects the order.
std::optional<std::uint32_t> fourPairs(std::string_view text, std::size_t index0, bool firstIsLeast) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<std::uint8_t> b = pairAt(text, index0 + 2 * i);
        if (!b) return std::nullopt;
        // Example: pairs 00 00 80 3F with firstIsLeast give 0x3F800000, which is 1.0f; without it
        // they give 0x0000803F.
        const std::size_t shift = firstIsLeast ? 8 * i : 8 * (3 - i);
        bits |= static_cast<std::uint32_t>(*b) << shift;
    }
    return bits;
}

} // namespace

std::string Byte_Hex(std::uint8_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    return {digits[value >> 4], digits[value & 0x0F]};
}

std::optional<std::int32_t> Hex_Long(std::string_view text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    // Parsing into an unsigned value lets "FFFFFFFF" succeed, and the cast makes it -1; the end
    // check rejects text like "1G".
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::uint8_t> replyDataByte(std::string_view reply, std::size_t k) {
    // Data byte k sits at 0-based index 5 + 2k.
    return pairAt(reply, kReplyDataStart - 1 + 2 * k);
}

std::optional<float> Hex_Single(std::string_view reply, std::size_t position) {
    // Position 0 is refused because position - 1 would wrap.
    if (position < 1) return std::nullopt;
    const std::optional<std::uint32_t> bits = fourPairs(reply, position - 1, true);
    if (!bits) return std::nullopt;
    return std::bit_cast<float>(*bits);
}

std::int16_t Hex_Scalato(std::string_view text, bool reverse, double scale) {
    if (text.size() < kSingleDigits) return kScalatoUnreadable;
    const std::optional<std::uint32_t> bits = fourPairs(text.substr(0, kSingleDigits), 0, reverse);
    if (!bits) return kScalatoUnreadable;
    // The default floating-point rounding mode rounds halves to even.
    const double scaled = std::nearbyint(static_cast<double>(std::bit_cast<float>(*bits)) * scale);
    // A NaN fails both comparisons and is rejected too. Example: "3F800000" with scale 2.5 gives
    // 2.5, rounded to 2.
    if (!(scaled >= std::numeric_limits<std::int16_t>::min() && scaled <= std::numeric_limits<std::int16_t>::max()))
        return kScalatoUnreadable;
    return static_cast<std::int16_t>(scaled);
}

std::array<std::uint8_t, 4> Single_Byte(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

} // namespace tessaro::devtest
