/*
 * Checks the FTP listing helpers. parseListLine reads Unix and DOS style LIST lines against a
 * fixed reference time, and parseMlsdLine reads machine listing lines. matchesPattern applies
 * Windows-style wildcards to names. Each listing row goes through expectRecord, which first checks
 * whether a record came out. It then checks the name, attributes and size, and the time only when
 * the row gives one.
 */
#include "support/ftp_listing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tessaro::ftp;

namespace {

// 15 June 2026, noon, local time: dates of Unix lines without a year hang on it.
std::time_t june2026() {
    // Zero-initialised, so the minutes, seconds and any other field not set below stay 0.
    std::tm t{};
    // tm_year counts years from 1900 and tm_mon counts months from 0, so 126 and 5 give the year
    // and month named above.
    t.tm_year = 126;
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = 12;
    // -1 lets mktime decide for itself whether daylight saving applies, so the result is local
    // noon in either season.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// One table row: the input line, whether a record should come out, and the expected attributes,
// size, name and last write time.
struct LineCase {
    const char* line;
    bool entry;
    std::uint32_t attributes;
    std::uint64_t size;
    const char* name;
    FileTime lastWrite; // the epoch: not checked
};

// ASSERT_EQ leaves this helper at once on a mismatch, so r is never dereferenced when it is empty.
// Rows with entry false stop after that check.
void expectRecord(const std::optional<FindRecord>& r, const LineCase& c) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(r.has_value(), c.entry);
    if (!c.entry) return;
    EXPECT_EQ(r->name, c.name);
    EXPECT_EQ(r->attributes, c.attributes);
    EXPECT_EQ(r->size, c.size);
    // When a row gives a time, both the last write time and the creation time must equal it.
    if (c.lastWrite != FileTime{}) {
        EXPECT_EQ(r->lastWriteTime, c.lastWrite);
        EXPECT_EQ(r->creationTime, c.lastWrite);
    }
}

} // namespace

TEST(FtpListing, UnixAndDosLines) {
    const FileTime dec12 = localTime(2025, 12, 12, 14, 7); // December is after June: last year
    // The rows cover several cases. Names keep their doubled blanks, a line may lack its group
    // column, and a link's name stops before " -> ". DOS lines use 12-hour clocks, so 02:07PM
    // becomes hour 14 and 12:05AM becomes hour 0, with two- and four-digit years. A "total"
    // header, an empty line, a cut-short line and a DOS line whose size is not a number give no
    // record.
    const LineCase cases[] = {
        {"drwxr-xr-x   2 ftp      ftp          4096 Dec 12 14:07 101-101", true, kAttributeDirectory, 4096,
         "101-101", dec12},
        {"-rw-r--r--   1 ftp      ftp             5 Jun 01 09:30 a.txt", true, kAttributeNormal, 5, "a.txt",
         localTime(2026, 6, 1, 9, 30)},
        {"-rw-r--r--   1 ftp      ftp             3 Mar  3  2020 name  with blanks.bin", true, kAttributeNormal, 3,
         "name  with blanks.bin", localTime(2020, 3, 3, 0, 0)},
        {"-rw-r--r--   1 owner          7 Jan  2  2021 no-group", true, kAttributeNormal, 7, "no-group", {}},
        {"lrwxrwxrwx   1 ftp ftp 11 Jan  2  2021 link -> target", true, kAttributeNormal, 11, "link", {}},
        {"12-12-26  02:07PM       <DIR>          Folder One", true, kAttributeDirectory, 0, "Folder One",
         localTime(2026, 12, 12, 14, 7)},
        {"01-02-2021  12:05AM                 1234 file.bin", true, kAttributeNormal, 1234, "file.bin",
         localTime(2021, 1, 2, 0, 5)},
        {"total 12", false, 0, 0, "", {}},
        {"", false, 0, 0, "", {}},
        {"-rw-r--r-- garbage", false, 0, 0, "", {}},
        {"12-12-26  02:07PM       many           x", false, 0, 0, "", {}},
    };
    // Every line is read against the same reference time, so a year-less date is placed relative
    // to it.
    for (const auto& c : cases) expectRecord(parseListLine(c.line, june2026()), c);
}

// Fact names match without regard to case ("Type=dir"). The cdir and pdir types become "." and
// ".." whatever path follows them. A line without a type, or without a name after the facts, gives
// no record.
TEST(FtpListing, MachineListingLines) {
    const LineCase cases[] = {
        {"type=file;size=5;modify=20261212140700;perm=r; a b.txt", true, kAttributeNormal, 5, "a b.txt", {}},
        {"Type=dir;Modify=20261212140700; 101-101", true, kAttributeDirectory, 0, "101-101", {}},
        {"type=cdir;modify=20261212140700; /pub", true, kAttributeDirectory, 0, ".", {}},
        {"type=pdir;modify=20261212140700; /", true, kAttributeDirectory, 0, "..", {}},
        {"size=5; untyped", false, 0, 0, "", {}},
        {"type=file;size=5;", false, 0, 0, "", {}},
    };
    for (const auto& c : cases) expectRecord(parseMlsdLine(c.line), c);

    // The machine listing's clock is UTC; a time point needs no zone.
    using namespace std::chrono;
    // The fraction after the modify seconds is dropped. The create fact fills the creation time
    // separately from the last write time.
    const auto r = parseMlsdLine("type=file;modify=20261212140700.123;create=20200101000000; x");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->lastWriteTime, sys_days(2026y / December / 12) + 14h + 7min);
    EXPECT_EQ(r->lastAccessTime, r->lastWriteTime);
    EXPECT_EQ(r->creationTime, sys_days(2020y / January / 1));
    // Month 13 still gives a record, but its last write time stays at the default value.
    EXPECT_EQ(parseMlsdLine("type=file;modify=20261332000000; bad date")->lastWriteTime, FileTime{});
}

// Matching ignores case, including non-ASCII letters. "*.*" also matches names with no dot, and
// "." itself. "abc.*" matches "abc" but not "abcd". "?" stands for exactly one character, a blank
// included. An empty pattern matches anything.
TEST(FtpListing, WindowsPatterns) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"101-101", "*.*", true},   {"a.txt", "*.*", true},      {".", "*.*", true},
        {"A.TXT", "a.txt", true},   {"a.txt", "?.TXT", true},    {"ab.txt", "?.txt", false},
        {"a b.txt", "a?b.txt", true}, {"readme", "read*", true}, {"readme", "*.txt", false},
        {"abc", "abc.*", true},     {"abc.d", "abc.*", true},    {"abcd", "abc.*", false},
        {"x", "", true},            {"aXbXc", "a*b*c", true},    {"ab", "a*b*c", false},
        {"ÀRIA.txt", "àr*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " vs " << c.pattern;
}
