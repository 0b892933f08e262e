#pragma once
// Reading the output files of the hosted-network commands. The tools'
// Italian-language keywords are part of the behaviour: another output
// language gives shorter results, which the callers report.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::cloud {

// Parses the output `text` of command `index` (1..8, see netsh_script.h) into
// result lines, each ending with CR LF; "" for an empty text or an index
// outside 1..8. Accepts CR LF and LF line ends.
std::string Leggi_Output_Netsh(std::int16_t index, std::string_view text);

// The result lines of Leggi_Output_Netsh without their line ends; a result
// "a\r\nb\r\n" has the two lines "a" and "b", an empty result none.
std::vector<std::string> splitResultLines(std::string_view result);

// The number a text starts with, as Basic's Val reads it: blanks skipped, an
// optional sign and decimal digits; 0 when there is none.
long long leadingNumber(std::string_view text);

} // namespace tessaro::cloud
