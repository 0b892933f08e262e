#include "paths/parameter_text.h"

#include "support/text_encoding.h"

#include <fstream>
#include <iterator>
#include <string_view>

namespace ombrino::detail {

namespace {
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
} // namespace

std::string readParameterFile(const std::string& path) {
    std::string bytes;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return {};
        // A failing read (a folder, an I/O error) surfaces as an exception from the stream buffer.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return {};
    } catch (const std::ios_base::failure&) {
        return {};
    }
    // Dropped before the encoding test and before the fault file's "§" test.
    std::string_view text = bytes;
    if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
    return tessaro::textFileToUtf8(text);
}

} // namespace ombrino::detail
