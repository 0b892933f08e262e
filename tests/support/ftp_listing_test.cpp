#include "support/ftp_listing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tessaro::ftp;

namespace {

// 15 June 2026, noon, local time: dates of Unix lines without a year hang on it.
std::time_t june2026() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

struct LineCase {
    const char* line;
    bool entry;
    std::uint32_t attributes;
    std::uint64_t size;
    const char* name;
    double lastWrite; // 0: not checked
};

void expectRecord(const std::optional<FindRecord>& r, const LineCase& c) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(r.has_value(), c.entry);
    if (!c.entry) return;
    EXPECT_EQ(r->name, c.name);
    EXPECT_EQ(r->attributes, c.attributes);
    EXPECT_EQ(r->size, c.size);
    if (c.lastWrite != 0) {
        EXPECT_DOUBLE_EQ(r->lastWriteTime, c.lastWrite);
    }
}

} // namespace

TEST(FtpListing, DaysSince1899) {
    EXPECT_DOUBLE_EQ(localDays(1899, 12, 30, 0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(localDays(1900, 1, 1, 18, 0, 0), 2.75);
    EXPECT_DOUBLE_EQ(localDays(2026, 12, 12, 0, 0, 0), 46368.0);
}

TEST(FtpListing, UnixAndDosLines) {
    const double dec12 = localDays(2025, 12, 12, 14, 7, 0); // December is after June: last year
    const LineCase cases[] = {
        {"drwxr-xr-x   2 ftp      ftp          4096 Dec 12 14:07 101-101", true, kAttributeDirectory, 4096,
         "101-101", dec12},
        {"-rw-r--r--   1 ftp      ftp             5 Jun 01 09:30 a.txt", true, kAttributeNormal, 5, "a.txt",
         localDays(2026, 6, 1, 9, 30, 0)},
        {"-rw-r--r--   1 ftp      ftp             3 Mar  3  2020 name  with blanks.bin", true, kAttributeNormal, 3,
         "name  with blanks.bin", localDays(2020, 3, 3, 0, 0, 0)},
        {"-rw-r--r--   1 owner          7 Jan  2  2021 no-group", true, kAttributeNormal, 7, "no-group", 0},
        {"lrwxrwxrwx   1 ftp ftp 11 Jan  2  2021 link -> target", true, kAttributeNormal, 11, "link", 0},
        {"12-12-26  02:07PM       <DIR>          Folder One", true, kAttributeDirectory, 0, "Folder One",
         localDays(2026, 12, 12, 14, 7, 0)},
        {"01-02-2021  12:05AM                 1234 file.bin", true, kAttributeNormal, 1234, "file.bin",
         localDays(2021, 1, 2, 0, 5, 0)},
        {"total 12", false, 0, 0, "", 0},
        {"", false, 0, 0, "", 0},
        {"-rw-r--r-- garbage", false, 0, 0, "", 0},
        {"12-12-26  02:07PM       many           x", false, 0, 0, "", 0},
    };
    for (const auto& c : cases) expectRecord(parseListLine(c.line, june2026()), c);
}

TEST(FtpListing, MachineListingLines) {
    const LineCase cases[] = {
        {"type=file;size=5;modify=20261212140700;perm=r; a b.txt", true, kAttributeNormal, 5, "a b.txt", 0},
        {"Type=dir;Modify=20261212140700; 101-101", true, kAttributeDirectory, 0, "101-101", 0},
        {"type=cdir;modify=20261212140700; /pub", true, kAttributeDirectory, 0, ".", 0},
        {"type=pdir;modify=20261212140700; /", true, kAttributeDirectory, 0, "..", 0},
        {"size=5; untyped", false, 0, 0, "", 0},
        {"type=file;size=5;", false, 0, 0, "", 0},
    };
    for (const auto& c : cases) expectRecord(parseMlsdLine(c.line), c);

    // The machine listing's clock is UTC; the record holds local time.
    setenv("TZ", "CET-1", 1);
    tzset();
    const auto r = parseMlsdLine("type=file;modify=20261212140700.123; x");
    ASSERT_TRUE(r.has_value());
    EXPECT_DOUBLE_EQ(r->lastWriteTime, localDays(2026, 12, 12, 15, 7, 0));
    EXPECT_DOUBLE_EQ(r->creationTime, r->lastWriteTime);
    unsetenv("TZ");
    tzset();
}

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
