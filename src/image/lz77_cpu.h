#pragma once
// Processor-specific path of the LZ77 decoder. Both paths give identical
// results; tests switch the fast one off to cover the portable one on machines
// that have the instruction.

namespace tessaro::image::detail {

// allowed = false: decode without the bit-extract instruction (BMI2 PEXT)
// even where it exists. Default true. Not meant for concurrent use with Decode.
void allowLz77BitExtract(bool allowed);

} // namespace tessaro::image::detail
