#pragma once
// Byte-string helpers shared by every subsystem: frames, firmware files and
// container headers hold one byte per char.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

using Bytes = std::vector<std::uint8_t>;

// One char per byte, lossless for all 256 values.
std::string bytesToString(std::span<const std::uint8_t> bytes);
Bytes stringToBytes(std::string_view text);

// "02 41 FF" style dump for traces and test failure messages.
std::string hexDump(std::string_view bytes);

} // namespace tessaro
