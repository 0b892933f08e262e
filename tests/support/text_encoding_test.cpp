/*
 * Checks text conversion. textFileToUtf8 keeps input that is valid UTF-8, a byte order mark
 * included, and reads anything else as Windows-1252. utf8ToWindows1252 turns back every assigned
 * byte and writes "?" for what the code page lacks. The file also checks isValidUtf8 and foldCase.
 */
#include "support/text_encoding.h"
#include "support/text_fold.h"

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

TEST(TextEncoding, ValidUtf8IsKept) {
    EXPECT_EQ(textFileToUtf8("\xC2\xA7 caff\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x98\x80"),
              "\xC2\xA7 caff\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(textFileToUtf8("\xEF\xBB\xBF{}"), "\xEF\xBB\xBF{}");
}

TEST(TextEncoding, AnythingElseIsWindows1252) {
    EXPECT_EQ(textFileToUtf8("\xA7 caff\xE8 \x80"), "\xC2\xA7 caff\xC3\xA8 \xE2\x82\xAC");
    // A byte with no character in the code page still converts, to a replacement sequence, instead
    // of failing.
    EXPECT_EQ(windows1252ToUtf8("\x81\x9F"), "\xEF\xBF\xBD\xC5\xB8");
}

TEST(TextEncoding, Utf8ToWindows1252) {
    std::string assigned;
    // Every byte value except the five without an assigned character. The round trip must return
    // it unchanged.
    for (int b = 0; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) assigned += static_cast<char>(b);
    EXPECT_EQ(utf8ToWindows1252(windows1252ToUtf8(assigned)), assigned);
    EXPECT_EQ(utf8ToWindows1252("però €"), "per\xF2 \x80");
    // What the code page cannot hold becomes "?".
    for (const char* text : {"日", "\xEF\xBF\xBD", "\xC3", "\x80", "\xF0\x9F\x98\x80", "\xF8"})
        EXPECT_EQ(utf8ToWindows1252(text), "?") << text;
}

TEST(TextEncoding, RejectsMalformedUtf8) {
    // Each sample breaks UTF-8's rules in its own way. The empty string counts as valid.
    for (const char* bad : {"\xC3", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8", "a\x80"})
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
    EXPECT_TRUE(isValidUtf8(""));
}

TEST(TextFold, FoldsAsciiAndLatin1Capitals) {
    // ASCII and accented capitals fold to lower case, and a symbol without case is left as it is.
    EXPECT_EQ(foldCase("A.TXT Città CITTÀ ×"), "a.txt città città ×");
}

} // namespace
