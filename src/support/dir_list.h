#pragma once
// A directory listing (as an FTP listing fills it): entries in the order added,
// keyed by file name compared without regard to case.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro {

using DirTime = std::chrono::system_clock::time_point;

struct cDirItem {
    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool Directory = false;
    bool Archive = false;
    bool Normal = false;
    bool Temporary = false;
    bool Compressed = false;
    bool Offline = false;
    DirTime CreationTime{};
    DirTime LastAccessTime{};
    DirTime LastWriteTime{};
    std::int64_t FileSize = 0;   // bytes
    std::string Filename;
};

// Bits of the attribute word given to cDirList::Add.
namespace dir_attribute {
inline constexpr std::uint32_t kReadOnly = 1u << 0;
inline constexpr std::uint32_t kHidden = 1u << 1;
inline constexpr std::uint32_t kSystem = 1u << 2;
inline constexpr std::uint32_t kDirectory = 1u << 4;
inline constexpr std::uint32_t kArchive = 1u << 5;
inline constexpr std::uint32_t kNormal = 1u << 7;
inline constexpr std::uint32_t kTemporary = 1u << 8;
inline constexpr std::uint32_t kCompressed = 1u << 11;
inline constexpr std::uint32_t kOffline = 1u << 12;
} // namespace dir_attribute

class cDirList {
public:
    // Adds an entry with flags from the attribute bits; a name already listed
    // (compared without regard to case) is silently not added again.
    void Add(std::uint32_t l_attrib, DirTime dt_creation_time, DirTime dt_last_access_time,
             DirTime dt_last_write_time, std::int64_t l_file_size, std::string s_filename);
    void Clear();
    // The entry at a 1-based position, or nullptr when there is none.
    const cDirItem* item(std::size_t position) const;
    // The entry with that name (compared without regard to case), or nullptr.
    const cDirItem* item(std::string_view filename) const;
    std::size_t Count() const { return items_.size(); }

    // For-each over the entries in order (NewEnum).
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<cDirItem> items_;
    std::unordered_map<std::string, std::size_t> byFoldedName_;
};

} // namespace tessaro
