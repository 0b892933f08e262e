#pragma once
// Directory listings of FTP servers turned into find records, and the
// Windows file-name patterns matched against them.

#include "support/dir_list.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::ftp {

inline constexpr std::uint32_t kAttributeDirectory = dir_attribute::kDirectory;
inline constexpr std::uint32_t kAttributeNormal = dir_attribute::kNormal;

using FileTime = DirTime;

// One entry of a listing, as a find-first/find-next call hands it out.
// A time the listing does not give stays at the clock's epoch.
struct FindRecord {
    std::uint32_t attributes = kAttributeNormal;
    FileTime creationTime{};
    FileTime lastAccessTime{};
    FileTime lastWriteTime{};
    std::uint64_t size = 0;
    std::string name;
};

// A machine listing line (times in UTC) ("type=file;size=5;modify=20261212140700; a.txt").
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

// The instant of a calendar time on this machine's clock (LIST dates carry no zone).
FileTime localTime(int year, int month, int day, int hour, int minute);

} // namespace tessaro::ftp
