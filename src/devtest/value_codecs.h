#pragma once
// Value codecs of the device command layer: command data go out as lowercase
// hexadecimal pairs, replies come back as hexadecimal pairs in either case.
// Multi-byte values travel least significant byte first unless told otherwise.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::devtest {

// Byte_Hex: two lowercase hexadecimal digits ("0a", "ff").
std::string Byte_Hex(std::uint8_t value);

// Hex_Long: the text read as a hexadecimal number (either case, 1 to 8
// digits; 8 digits give the 32-bit pattern). Nothing for empty, longer or
// non-hexadecimal text.
std::optional<std::int32_t> Hex_Long(std::string_view text);

// Data byte k of a command reply: the hexadecimal pair at characters 6 + 2k
// and 7 + 2k (1-based). Nothing when the pair is missing or not hexadecimal.
std::optional<std::uint8_t> replyDataByte(std::string_view reply, std::size_t k);

// Hex_Single: the four hexadecimal pairs from 1-based character position
// of reply are the bytes of an IEEE-754 single, first pair least significant.
// Nothing when the reply is too short or a pair is not hexadecimal.
std::optional<float> Hex_Single(std::string_view reply, std::size_t position);

// The value Hex_Scalato gives for short or unreadable text.
inline constexpr std::int16_t kScalatoUnreadable = -32768;

// Hex_Scalato: the first 8 hexadecimal digits of text as an IEEE-754 single
// (first pair most significant; with reverse set, first pair least
// significant), times scale, rounded to the nearest integer with halves to
// even. kScalatoUnreadable for text shorter than 8, non-hexadecimal digits,
// or a result that is not a number or does not fit in 16 bits.
std::int16_t Hex_Scalato(std::string_view text, bool reverse, double scale);

// Single_Byte: the IEEE-754 bytes of value, least significant first.
std::array<std::uint8_t, 4> Single_Byte(float value);

} // namespace tessaro::devtest
