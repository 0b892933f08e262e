/*
 * Lower-cases a copy byte by byte: ASCII capitals by adding 32, and Latin-1 capitals by raising
 * the second byte of their two-byte UTF-8 form by 0x20, so C3 89 becomes C3 A9.
 */
#include "support/text_fold.h"

namespace tessaro {

std::string foldCase(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + ('a' - 'A'));
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE are C3 80..C3 9E; U+00D7 (×) has no lower case.
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
            // Skips the second byte so it is never taken for a lead; a 0xC3 in the last position
            // is left alone.
            ++i;
        }
    }
    return out;
}

} // namespace tessaro
