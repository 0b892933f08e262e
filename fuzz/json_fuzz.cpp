// The JSON reader on any text: parameter files and service replies come from outside.
#include "support/json_format.h"
#include "support/json_parse.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tessaro::JsonValue tree = tessaro::JsonParse(text);
    // Walk whatever was built, so a half-built tree is touched everywhere.
    (void)tessaro::formatJsonTree(tree, 0);
    (void)tessaro::JsonParseErrors();
    return 0;
}
