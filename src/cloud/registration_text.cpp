/*
 * String helpers for building cloud requests, all working byte by byte on ASCII. splitText and
 * rightText serve record parsing, fillTemplate and percentEncode assemble URLs and bodies,
 * Adegua_Url_Porta rewrites a finished URL for port 443, and parsePort checks the port text of an
 * account before it goes into URLs.
 */
#include "cloud/registration_text.h"

#include <charconv>

namespace tessaro::cloud {

namespace {

constexpr std::uint16_t kHttpsPort = 443;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The unreserved set of RFC 3986; every other byte is percent-encoded.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // Searching resumes after the inserted text, so a replacement that holds the searched text is
    // not rescanned and rewritten again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::vector<std::string> splitText(std::string_view text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Empty fields are kept: "a;;b;" gives "a", "", "b" and "".
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        fields.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    fields.emplace_back(text.substr(start));
    return fields;
}

std::string rightText(std::string_view text, std::size_t n) {
    // An n at or above the length returns the whole text.
    return std::string(text.size() <= n ? text : text.substr(text.size() - n));
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string fillTemplate(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Only one digit after '#' is read, so "#12" is the first value followed by "2"; "#0" and
        // a trailing '#' are copied.
        if (pattern[i] == '#' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A marker beyond the given values is copied, e.g. "#3" with two values stays "#3".
            if (index < values.size()) {
                out += values.begin()[index];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string percentEncode(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            // High nibble first, then low: a space (0x20) becomes "%20".
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0xF];
        }
    }
    return out;
}

void Adegua_Url_Porta(std::uint16_t port, std::string& URL) {
    if (port != kHttpsPort) return;
    replaceAll(URL, "http://", "https://");
    // Only ":80/" with its slash is rewritten, so a URL ending in ":80" keeps it.
    replaceAll(URL, ":80/", ":443/");
}

bool parsePort(std::string_view text, std::uint16_t& port) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at a sign, blank or other trailing character, which the end check rejects;
    // "0" and "70000" fail the range check.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace tessaro::cloud
