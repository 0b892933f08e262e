/*
 * Parses FTP directory listing lines into FindRecord entries and filters names by wildcard
 * pattern. parseListLine reads the DOS form when a line starts with a digit and the Unix ls form
 * otherwise. parseMlsdLine reads machine-listing facts. The line parsers split off a bounded
 * number of blank-separated tokens and take the name from the remaining text, so names with inner
 * blanks survive. Zone-less listing times are read on the local clock through localTime, while
 * MLSD times are read as UTC.
 */
#include "support/ftp_listing.h"

#include "support/text_fold.h"

#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace tessaro::ftp {
namespace {

bool equalsNoCase(std::string_view a, std::string_view b) { return foldCase(a) == foldCase(b); }

// Succeeds only when the whole text is a number that fits T. Empty text, trailing characters,
// overflow, or a sign when T is unsigned all return false.
template <typename T>
bool parseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "YYYYMMDDHHMMSS[.sss]", the machine listing's UTC clock.
FileTime mlsdTime(std::string_view text) {
    // Reads six fixed-width numeric fields starting at offset 0 and ignores anything after the
    // seconds, such as a fraction. A short or non-numeric field, or an impossible calendar date
    // such as month 13, gives the default FileTime.
    int fields[6] = {};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        if (at + widths[i] > text.size() || !parseNumber(text.substr(at, widths[i]), fields[i])) return {};
        at += widths[i];
    }
    using namespace std::chrono;
    const year_month_day date{year(fields[0]), month(static_cast<unsigned>(fields[1])),
                              day(static_cast<unsigned>(fields[2]))};
    if (!date.ok()) return {};
    return sys_days(date) + hours(fields[3]) + minutes(fields[4]) + seconds(fields[5]);
}

// Returns 1 to 12 for a three-letter English month abbreviation in any case, and 0 otherwise. A
// longer word such as "June" gives 0.
int monthNumber(std::string_view token) {
    static constexpr std::array<std::string_view, 12> names = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (equalsNoCase(token, names[i])) return static_cast<int>(i) + 1;
    return 0;
}

struct Token {
    std::string_view text;
    std::size_t end; // offset just past the token in the line
};

// Only spaces separate tokens, and runs of them collapse, so tabs stay inside a token. The scan
// stops after limit tokens and leaves the rest of the line unread. Each end offset lets nameAfter
// find where the name begins.
std::vector<Token> tokens(std::string_view line, std::size_t limit) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size() && out.size() < limit) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        out.push_back({line.substr(start, i - start), i});
    }
    return out;
}

// The name after a field: one separating blank dropped, the rest kept as is.
std::string nameAfter(std::string_view line, std::size_t offset) {
    // All blanks before the name are skipped, while blanks inside or after the name are kept.
    if (offset < line.size() && line[offset] == ' ') ++offset;
    while (offset < line.size() && line[offset] == ' ') ++offset;
    return std::string(line.substr(offset));
}

std::optional<FindRecord> parseUnixLine(std::string_view line, std::time_t now) {
    // Nine tokens cover mode, links, owner, group, size, month, day, time or year, and the name's
    // first word. Listings without a group column need only eight.
    const auto t = tokens(line, 9);
    if (t.size() < 8) return std::nullopt;
    const char kind = t[0].text[0];
    // The first token must be a 10-character mode string whose type letter is one of "-dlbcps".
    if (t[0].text.size() != 10 || std::string_view("-dlbcps").find(kind) == std::string_view::npos)
        return std::nullopt;
    // The owner and group columns vary between servers; the date is found by its month.
    for (std::size_t m = 3; m + 2 < t.size(); ++m) {
        const int month = monthNumber(t[m].text);
        int day = 0;
        std::uint64_t size = 0;
        if (month == 0 || !parseNumber(t[m + 1].text, day) || !parseNumber(t[m - 1].text, size)) continue;
        std::tm today{};
        localtime_r(&now, &today);
        int year = today.tm_year + 1900, hour = 0, minute = 0;
        const std::string_view when = t[m + 2].text;
        if (auto colon = when.find(':'); colon != std::string_view::npos) {
            if (!parseNumber(when.substr(0, colon), hour) || !parseNumber(when.substr(colon + 1), minute))
                continue;
            // Without a year the date lies within the last six months.
            if (month > today.tm_mon + 2) --year;
        } else if (!parseNumber(when, year)) {
            continue;
        }
        FindRecord r;
        r.name = nameAfter(line, t[m + 2].end);
        if (kind == 'l') {
            // For a link, cutting the name at " -> " keeps only the link's own name and drops the
            // target.
            if (auto arrow = r.name.find(" -> "); arrow != std::string::npos) r.name.resize(arrow);
        }
        // An empty name rejects the whole line rather than trying a later month position.
        if (r.name.empty()) return std::nullopt;
        // Links, pipes, sockets and devices are all recorded as normal files.
        r.attributes = kind == 'd' ? kAttributeDirectory : kAttributeNormal;
        r.size = size;
        r.lastWriteTime = localTime(year, month, day, hour, minute);
        r.creationTime = r.lastAccessTime = r.lastWriteTime;
        return r;
    }
    return std::nullopt;
}

// Expects "MM-DD-YY[YY] H:MM[AM|PM]" followed by either <DIR> or a size, then the name.
std::optional<FindRecord> parseDosLine(std::string_view line) {
    const auto t = tokens(line, 3);
    if (t.size() < 3) return std::nullopt;
    const std::string_view date = t[0].text, time = t[1].text;
    int month = 0, day = 0, year = 0, hour = 0, minute = 0;
    if (date.size() < 8 || date[2] != '-' || date[5] != '-' || !parseNumber(date.substr(0, 2), month) ||
        !parseNumber(date.substr(3, 2), day) || !parseNumber(date.substr(6), year))
        return std::nullopt;
    // A two-digit year below 70 becomes 20xx and any other becomes 19xx, so 05 gives 2005 and 95
    // gives 1995.
    if (date.size() == 8) year += year < 70 ? 2000 : 1900;
    const auto colon = time.find(':');
    if (colon == std::string_view::npos || !parseNumber(time.substr(0, colon), hour)) return std::nullopt;
    std::string_view rest = time.substr(colon + 1);
    // The AM/PM suffix counts only when more than two characters follow the colon, as in "05PM".
    const bool pm = rest.size() > 2 && equalsNoCase(rest.substr(rest.size() - 2), "PM");
    const bool am = rest.size() > 2 && equalsNoCase(rest.substr(rest.size() - 2), "AM");
    if (pm || am) rest.remove_suffix(2);
    if (!parseNumber(rest, minute)) return std::nullopt;
    // "1:05PM" becomes 13:05 and "12:30AM" becomes 0:30, while "12:30PM" stays at 12.
    if (pm && hour < 12) hour += 12;
    if (am && hour == 12) hour = 0;
    FindRecord r;
    // The "<DIR>" marker must match exactly, and a directory keeps its default size.
    if (t[2].text == "<DIR>") {
        r.attributes = kAttributeDirectory;
    } else if (!parseNumber(t[2].text, r.size)) {
        return std::nullopt;
    }
    r.name = nameAfter(line, t[2].end);
    if (r.name.empty()) return std::nullopt;
    r.lastWriteTime = localTime(year, month, day, hour, minute);
    r.creationTime = r.lastAccessTime = r.lastWriteTime;
    return r;
}

// '?' matches any one character and '*' matches any run of characters. On a mismatch the loop
// returns to the last star and lets it absorb one more name character. Matching is case-sensitive,
// so callers fold case first. For example, "*.txt" matches "ab.txt" with the star absorbing "ab".
bool globMatch(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

} // namespace

FileTime localTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // Setting tm_isdst to -1 lets mktime decide whether daylight saving applies. If mktime fails
    // and returns -1, the result is the default FileTime.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    return when == static_cast<std::time_t>(-1) ? FileTime{} : std::chrono::system_clock::from_time_t(when);
}

std::optional<FindRecord> parseMlsdLine(std::string_view line) {
    const auto blank = line.find(' ');
    // The facts run up to the first blank and the name is everything after it, so names keep their
    // own blanks. A line with no blank, or nothing after it, is rejected.
    if (blank == std::string_view::npos || blank + 1 >= line.size()) return std::nullopt;
    FindRecord r;
    r.name = std::string(line.substr(blank + 1));
    std::string_view facts = line.substr(0, blank);
    std::string_view created;
    bool typed = false;
    while (!facts.empty()) {
        const auto semi = facts.find(';');
        const std::string_view fact = facts.substr(0, semi);
        // The last fact needs no trailing ';'. Facts without '=' and unknown keys are ignored.
        facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
        const auto eq = fact.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = fact.substr(0, eq), value = fact.substr(eq + 1);
        if (equalsNoCase(key, "type")) {
            typed = true;
            // The cdir and pdir types replace the sent name with "." and "..".
            if (equalsNoCase(value, "cdir")) {
                r.name = ".";
                r.attributes = kAttributeDirectory;
            } else if (equalsNoCase(value, "pdir")) {
                r.name = "..";
                r.attributes = kAttributeDirectory;
            } else {
                r.attributes = equalsNoCase(value, "dir") ? kAttributeDirectory : kAttributeNormal;
            }
        } else if (equalsNoCase(key, "size") || equalsNoCase(key, "sizd")) {
            // A size that fails to parse is ignored and leaves the default size. The "sizd" key, a
            // directory's size, is read the same way as "size".
            parseNumber(value, r.size);
        } else if (equalsNoCase(key, "modify")) {
            r.lastWriteTime = mlsdTime(value);
        } else if (equalsNoCase(key, "create")) {
            created = value;
        }
    }
    // A line without a type fact is rejected.
    if (!typed) return std::nullopt;
    r.lastAccessTime = r.lastWriteTime;
    // Creation time comes from the create fact when present and falls back to the modify time
    // otherwise. A malformed create value gives the default FileTime.
    r.creationTime = created.empty() ? r.lastWriteTime : mlsdTime(created);
    return r;
}

std::optional<FindRecord> parseListLine(std::string_view line, std::time_t now) {
    if (line.empty()) return std::nullopt;
    if (std::isdigit(static_cast<unsigned char>(line[0]))) return parseDosLine(line);
    return parseUnixLine(line, now);
}

// An empty pattern matches every name, and matching ignores case. A pattern ending in ".*" also
// matches dot-less names: "readme" fails "*.*", but the retry with "*" succeeds.
bool matchesPattern(std::string_view originalName, std::string_view originalPattern) {
    if (originalPattern.empty()) return true;
    const std::string name = foldCase(originalName), pattern = foldCase(originalPattern);
    if (globMatch(name, pattern)) return true;
    return pattern.ends_with(".*") && name.find('.') == std::string::npos &&
           globMatch(name, std::string_view(pattern).substr(0, pattern.size() - 2));
}

} // namespace tessaro::ftp
