#pragma once
// Comparing names without regard to case.

#include <string>
#include <string_view>

namespace tessaro {

// Lower-case form of UTF-8 text for comparisons: ASCII letters and the Latin-1
// capitals (À..Þ except ×) are folded; the length in bytes never changes, so
// positions in the folded text are positions in the original.
std::string foldCase(std::string_view text);

} // namespace tessaro
