/*
 * Reads whole files, writes by replacing via rename and gives local modification time, using C
 * stdio and POSIX stat. Both I/O functions return false on failure and, when reason is not null,
 * store errno's system message.
 */
#include "image/file_io.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace tessaro::image {

namespace {

void setReason(std::string* reason, int err) {
    if (reason != nullptr) *reason = std::generic_category().message(err);
}

} // namespace

bool readWholeFile(const std::filesystem::path& file, std::string& out, std::string* reason) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) {
        setReason(reason, errno);
        return false;
    }
    std::string data;
    struct stat st {};
    // The size only pre-sizes the buffer, for regular files alone; reading runs until fread
    // returns 0 regardless.
    if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) data.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    // errno is saved before fclose can change it.
    const int err = errno;
    std::fclose(f);
    if (failed) {
        setReason(reason, err);
        return false;
    }
    // out is replaced only on success.
    out = std::move(data);
    return true;
}

bool writeFileReplacing(const std::filesystem::path& file, std::string_view data, std::string* reason) {
    std::filesystem::path temp = file;
    temp += ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        setReason(reason, errno);
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    int err = errno;
    // A close error counts only when writing succeeded, so the first error is the one reported.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The target is touched only by this rename after a complete write and close; on any failure
    // the .part file is removed.
    if (ok && std::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        setReason(reason, err);
    }
    return ok;
}

std::optional<DateTime> modifiedLocalTime(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    std::tm local{};
    const std::time_t t = st.st_mtime;
    if (::localtime_r(&t, &local) == nullptr) return std::nullopt;
    // struct tm counts years from 1900 and months from 0.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

} // namespace tessaro::image
