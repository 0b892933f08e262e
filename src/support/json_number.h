#pragma once
// Number text of the JSON reader: a run of "+-0123456789.eE" becomes a 32-bit
// integer, or a double when it holds ".", "e" or "E". Read the same way under
// every process locale ("." is always the fraction separator).

#include "support/json_value.h"

#include <string>
#include <string_view>

namespace tessaro {

enum class JsonNumberFailure { None, TypeMismatch, Overflow };

struct JsonNumberResult {
    JsonValue value;                                   // int32 or double; empty on failure
    JsonNumberFailure failure = JsonNumberFailure::None;
};

// Converts the whole text; a leading "+" is allowed, anything left over is a type mismatch,
// an integer beyond 32 bits or a double beyond its range an overflow (a double too small
// for its range reads as 0).
JsonNumberResult convertJsonNumber(std::string_view text);

// Shortest text that reads back as the same double, "." as separator ("12.5", "1000", "1e+20").
std::string formatJsonDouble(double value);

} // namespace tessaro
