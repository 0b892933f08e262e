/*
 * Resolves parameter-file names on a case-sensitive file system: the exact path is tried first,
 * then the folder is scanned for an entry of the wanted kind whose name matches ignoring case.
 * File-system errors never throw here; they end as false or nullopt.
 */
#include "paths/name_lookup.h"

#include "support/text_fold.h"

#include <filesystem>
#include <system_error>

namespace ombrino::detail {

namespace fs = std::filesystem;

namespace {

enum class EntryKind { File, Folder };

bool isKind(const fs::path& path, EntryKind kind) {
    // The error_code overloads turn a missing or unreadable path into false instead of an
    // exception.
    std::error_code ec;
    return kind == EntryKind::File ? fs::is_regular_file(path, ec) : fs::is_directory(path, ec);
}

std::optional<std::string> findEntry(std::string_view folder, std::string_view name, EntryKind kind) {
    const std::string exact = joinPath(folder, name);
    if (isKind(exact, kind)) return exact;
    std::error_code ec;
    // An empty folder scans the current directory, while the returned path stays the bare name,
    // since joinPath("", name) gives name.
    const fs::path base = folder.empty() ? fs::path(".") : fs::path(std::string(folder));
    std::optional<std::string> best;
    // A failing open or step ends the scan quietly, keeping what was found so far.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!equalIgnoringCase(entry, name) || !isKind(it->path(), kind)) continue;
        // The smallest name in byte order wins, independent of directory order: "PARAMS" beats
        // "Params".
        if (!best || entry < *best) best = entry;
    }
    if (!best) return std::nullopt;
    return joinPath(folder, *best);
}

} // namespace

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != kSeparator) out += kSeparator;
    out += name;
    return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // Texts of different byte lengths never compare equal, whatever their folding.
    return a.size() == b.size() && tessaro::foldCase(a) == tessaro::foldCase(b);
}

bool fileExists(const std::string& path) {
    return !path.empty() && isKind(path, EntryKind::File);
}

std::optional<std::string> findFile(std::string_view folder, std::string_view name) {
    return findEntry(folder, name, EntryKind::File);
}

std::optional<std::string> findFolder(std::string_view folder, std::string_view name) {
    return findEntry(folder, name, EntryKind::Folder);
}

} // namespace ombrino::detail
