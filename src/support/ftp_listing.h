#pragma once
// Directory listings of FTP servers turned into find records, and the
// Windows file-name patterns matched against them.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::ftp {

inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeNormal = 0x80;

// One entry of a listing, as a find-first/find-next call hands it out.
// Times are days since 30 December 1899, local time (0 = unknown).
struct FindRecord {
    std::uint32_t attributes = kAttributeNormal;
    double creationTime = 0;
    double lastAccessTime = 0;
    double lastWriteTime = 0;
    std::uint64_t size = 0;
    std::string name;
};

// A machine listing line ("type=file;size=5;modify=20261212140700; a.txt").
// The "." and ".." entries come back as such. nullopt for lines that are not entries.
std::optional<FindRecord> parseMlsdLine(std::string_view line);

// A Unix ("drwxr-xr-x 2 u g 4096 Dec 12 14:07 name") or DOS
// ("12-12-26  02:07PM <DIR> name") LIST line; nullopt for anything else
// ("total 12", blank lines). `now` dates Unix lines that carry no year.
std::optional<FindRecord> parseListLine(std::string_view line, std::time_t now);

// Windows matching: case-insensitive, '*' any run, '?' one character, and
// a trailing ".*" also matches names without a dot ("*.*" matches every name).
// An empty pattern matches everything.
bool matchesPattern(std::string_view name, std::string_view pattern);

// Days since 30 December 1899 of a local calendar time.
double localDays(int year, int month, int day, int hour, int minute, int second);

} // namespace tessaro::ftp
