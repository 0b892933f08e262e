// The LZ77 decoder on any stream (the pages of a container come from outside),
// and the codec's round trip on any bytes.
#include "image/lz77.h"

#include "input_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using tessaro::image::clsLZ77;
using tessaro::image::Lz77Error;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes are the size hint, as a container's page length would be.
    const std::int32_t hint = data[0] << 8 | data[1];
    const std::string_view bytes = tessaro::fuzz::asText(data + 2, size - 2);
    clsLZ77 codec;

    try {
        const std::string decoded = codec.Decode(bytes, hint);
        if (decoded.size() > 2 * static_cast<std::size_t>(hint)) std::abort();
    } catch (const Lz77Error&) {
    }

    if (bytes.size() < 3) return 0;
    const std::string packed = codec.Encode(bytes);
    if (codec.Decode(packed, static_cast<std::int32_t>(bytes.size())) != bytes) std::abort();
    return 0;
}
