#pragma once
// LZSS-style codec of the firmware containers: 8192-byte window, LSB-first
// bit stream of 9-bit literals and 18-bit matches (length 3..17, distance
// 0..8191), end token with length field 15. The encoder's choices are fixed
// by its algorithm so that its output is byte-identical to the devices'
// reference tools.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaro::image {

// The call failed: the input cannot be encoded, or the stream is truncated,
// corrupt or larger than allowed.
class Lz77Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class clsLZ77 {
public:
    // Compressed stream, one char per byte. Throws Lz77Error for an empty input
    // or one whose stream would exceed twice its length (inputs under 3 bytes).
    std::string Encode(std::string_view infile);

    // Decoded bytes, exactly as many as the stream encodes (fewer than the hint
    // when the end token comes early). Throws Lz77Error when the stream is
    // truncated or would decode to more than 2 * outfile_max_size bytes.
    std::string Decode(std::string_view infile, std::int32_t outfile_max_size);
};

} // namespace tessaro::image
