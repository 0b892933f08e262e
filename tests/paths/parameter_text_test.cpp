/*
 * Checks readParameterFile, which turns a parameter file's bytes into UTF-8 text. Valid UTF-8
 * passes through unchanged, and other bytes are read as Windows-1252. A leading byte-order mark is
 * dropped, and a missing path or a folder gives an empty string. Each case writes its bytes into a
 * temporary folder and compares the text that comes back.
 */
#include "paths/parameter_text.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace {

using ombrino::detail::readParameterFile;

// The lone byte 0xA7 is not valid UTF-8, so it is read as Windows-1252 and returned in its
// two-byte UTF-8 form. The same character already written as UTF-8 passes through as it is.
TEST(ReadParameterFile, DecodesDropsTheByteOrderMarkAndToleratesMissingFiles) {
    testkit::TempDir dir;
    EXPECT_EQ(readParameterFile(dir.write("utf8.dat", "\xC2\xA7" "A").string()), "\xC2\xA7" "A");
    EXPECT_EQ(readParameterFile(dir.write("ansi.dat", "\xA7" "A").string()), "\xC2\xA7" "A");
    EXPECT_EQ(readParameterFile(dir.write("bom.dat", "\xEF\xBB\xBF{}").string()), "{}");
    EXPECT_EQ(readParameterFile(dir.write("only-bom.dat", "\xEF\xBB\xBF").string()), "");
    EXPECT_EQ(readParameterFile((dir / "missing.dat").string()), "");
    EXPECT_EQ(readParameterFile(dir.path().string()), "");  // a folder reads as empty
}

TEST(ReadParameterFile, TextThatIsNotUtf8IsWindows1252) {
    testkit::TempDir dir;
    struct Case {
        std::string_view bytes;
        std::string_view utf8;
    } cases[] = {
        {"Umidit\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x98\x80", "Umidit\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Umidit\xE0 \x80", "Umidit\xC3\xA0 \xE2\x82\xAC"},       // à €
        {"\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},               // curly quotes
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                         // overlong UTF-8 is no UTF-8
        {"\xEF\xBB\xBF\xA7", "\xC2\xA7"},                         // a mark, then Windows-1252
    };
    // Every case rewrites the same file name, so each read sees only that case's bytes.
    for (const auto& c : cases)
        EXPECT_EQ(readParameterFile(dir.write("t.dat", c.bytes).string()), c.utf8) << c.utf8;
}

} // namespace
