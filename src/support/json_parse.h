#pragma once
// The forgiving JSON reader of parameter files and service replies. It never
// throws: problems become lines in this thread's error text, and the tree
// built up to the problem is still returned.
//
// Accepted beyond strict JSON: "//" and "/* */" comments, "(" and ")" as blanks,
// optional commas, keys unquoted or in single quotes (blanks inside keys are
// dropped), strings in single quotes. A number holding ".", "e" or "E" is a
// double, any other an int32; "." is the fraction separator under every locale.

#include "support/json_value.h"

#include <string>
#include <string_view>

namespace tessaro {

// Deepest nesting of objects and arrays; a deeper container ends the parse with an error line.
inline constexpr int kJsonMaxDepth = 512;

// Platform descriptions of the run-time failures reported in error lines
// ("<description>: <key>" in objects, "<description>: <next 20 chars>" in arrays).
inline constexpr std::string_view kJsonDuplicateKey = "This key is already associated with an element of this collection";
inline constexpr std::string_view kJsonOverflow = "Overflow";
inline constexpr std::string_view kJsonTypeMismatch = "Type mismatch";

// Parses UTF-8 text (a leading byte-order mark is skipped). Returns a dictionary for an
// object, a collection for an array, empty for anything else (error text "Invalid JSON").
// Clears and then fills this thread's error text.
JsonValue JsonParse(std::string_view text);

// The error text of this thread's last JsonParse: lines each ending in CR LF, or exactly
// "Invalid JSON", or "" when the text went through cleanly.
const std::string& JsonParseErrors();

} // namespace tessaro
