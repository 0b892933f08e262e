#pragma once
// Text helpers of the cloud registration: URL and body templates, escaping
// of the values put into them, and the port switch to https.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::cloud {

// text cut at every separator (always at least one field).
std::vector<std::string> splitText(std::string_view text, char separator);
// The last n characters of text (all of it when shorter).
std::string rightText(std::string_view text, std::size_t n);
// ASCII upper / lower case; other bytes unchanged.
std::string upperAscii(std::string_view text);
std::string lowerAscii(std::string_view text);

// Replaces "#1", "#2", ... in pattern by values[0], values[1], ... in one pass
// from left to right: a value that itself holds "#2" is not rewritten.
// Markers without a value stay as they are.
std::string fillTemplate(std::string_view pattern, std::initializer_list<std::string_view> values);

// text as one URL path segment: every byte but A-Z a-z 0-9 "-" "." "_" "~"
// percent-encoded.
std::string percentEncode(std::string_view text);

// Adegua_Url_Porta: with port 443 every "http://" becomes "https://" and every
// ":80/" becomes ":443/"; any other port leaves URL alone.
void Adegua_Url_Porta(std::uint16_t port, std::string& URL);

// The port text of an account ("80", "443") as a number 1..65535; false for
// anything else (it goes into URLs as it is, so no blanks either).
bool parsePort(std::string_view text, std::uint16_t& port);

} // namespace tessaro::cloud
