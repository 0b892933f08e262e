#pragma once
// File-system look-ups for parameter files. Files copied from Windows often
// differ in case ("params", "Param_Micro.dat"), so a name is looked up exactly
// first and then without regard to case.

#include <optional>
#include <string>
#include <string_view>

namespace ombrino::detail {

// The native separator; parameter files may also hold the Windows one.
inline constexpr char kSeparator = '/';
inline constexpr char kWindowsSeparator = '\\';

// folder + name with exactly one separator between them (folder "" gives name).
std::string joinPath(std::string_view folder, std::string_view name);

// Compares two UTF-8 texts ignoring the case of ASCII and Latin-1 letters.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// True when a regular file (or a link to one) exists at path.
bool fileExists(const std::string& path);

// Path of the regular file `name` inside `folder`: the exact name when it
// exists, otherwise the first entry (in byte order) equal to it ignoring case.
std::optional<std::string> findFile(std::string_view folder, std::string_view name);

// The same for a sub-folder `name` of `folder`.
std::optional<std::string> findFolder(std::string_view folder, std::string_view name);

} // namespace ombrino::detail
