#pragma once
// A parsed tree as JSON-like text for people and tests, with the value kinds
// visible: doubles always show a "." or an exponent (12 is an int32, 12.0 a
// double) and a missing value shows as (empty).

#include "support/json_value.h"

#include <string>
#include <string_view>

namespace tessaro {

// indentWidth 0: everything on one line ({"a": 1, "b": [2.5, null]});
// otherwise one member per line, nested levels indented by indentWidth blanks.
std::string formatJsonTree(const JsonValue& value, int indentWidth = 2);

// text as the inside of a JSON string: quote, backslash and control
// characters escaped; everything else (UTF-8 included) unchanged.
std::string jsonEscape(std::string_view text);

} // namespace tessaro
