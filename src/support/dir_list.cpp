/*
 * Implements the listing as a vector of entries in the order added, plus a map from each
 * case-folded name to its vector index. Add and Clear keep the two in step.
 */
#include "support/dir_list.h"

#include "support/text_fold.h"

namespace tessaro {

void cDirList::Add(std::uint32_t l_attrib, DirTime dt_creation_time, DirTime dt_last_access_time,
                   DirTime dt_last_write_time, std::int64_t l_file_size, std::string s_filename) {
    std::string key = foldCase(s_filename);
    // Duplicates are tested on the folded name: after "Readme.txt", a later "README.TXT" is
    // dropped and the first entry's data stays.
    if (byFoldedName_.contains(key)) return;
    namespace a = dir_attribute;
    cDirItem entry;
    entry.ReadOnly = l_attrib & a::kReadOnly;
    entry.Hidden = l_attrib & a::kHidden;
    entry.System = l_attrib & a::kSystem;
    entry.Directory = l_attrib & a::kDirectory;
    entry.Archive = l_attrib & a::kArchive;
    entry.Normal = l_attrib & a::kNormal;
    entry.Temporary = l_attrib & a::kTemporary;
    entry.Compressed = l_attrib & a::kCompressed;
    entry.Offline = l_attrib & a::kOffline;
    entry.CreationTime = dt_creation_time;
    entry.LastAccessTime = dt_last_access_time;
    entry.LastWriteTime = dt_last_write_time;
    entry.FileSize = l_file_size;
    entry.Filename = std::move(s_filename);
    // The index is taken before push_back, so it equals the new entry's position: the third entry
    // added gets index 2.
    byFoldedName_.emplace(std::move(key), items_.size());
    items_.push_back(std::move(entry));
}

void cDirList::Clear() {
    items_.clear();
    byFoldedName_.clear();
}

const cDirItem* cDirList::item(std::size_t position) const {
    // Position 1 is the first entry: with three entries, 1 to 3 return one, and 0 or 4 return
    // nullptr.
    if (position < 1 || position > items_.size()) return nullptr;
    return &items_[position - 1];
}

const cDirItem* cDirList::item(std::string_view filename) const {
    const auto it = byFoldedName_.find(foldCase(filename));
    return it == byFoldedName_.end() ? nullptr : &items_[it->second];
}

} // namespace tessaro
