#pragma once
// Whole-file reads and replacing writes for the firmware files, and the local
// modification time that the containers record.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::image {

// Local date and time, as the Windows tools stored file times.
struct DateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool operator==(const DateTime&) const = default;
};

// The whole file into out. On failure returns false and puts the operating
// system's reason into *reason.
bool readWholeFile(const std::filesystem::path& file, std::string& out, std::string* reason = nullptr);

// Writes data to a sibling temporary file and renames it over file, so a
// failed write never destroys what was there. False (with *reason) on failure.
bool writeFileReplacing(const std::filesystem::path& file, std::string_view data, std::string* reason = nullptr);

// Local modification time of file; nullopt when it cannot be read.
std::optional<DateTime> modifiedLocalTime(const std::filesystem::path& file);

} // namespace tessaro::image
