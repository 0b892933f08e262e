#include "paths/parameter_text.h"

#include "support/text_codec.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace {

using ombrino::detail::isValidUtf8;
using ombrino::detail::readParameterFile;
using ombrino::detail::windows1252ToUtf8;

TEST(Utf8Check, AcceptsWellFormedAndRejectsTheRest) {
    struct Case {
        std::string_view bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xC2\xA7 sezione", true},            // § as UTF-8
        {"\xE2\x82\xAC", true},                // €
        {"\xF0\x9F\x98\x80", true},            // four bytes
        {"\xA7 sezione", false},               // § as Windows-1252
        {"citt\xE0", false},                   // à as Windows-1252, at the end
        {"\xC0\xAF", false},                   // overlong "/"
        {"\xED\xA0\x80", false},               // surrogate
        {"\xF4\x90\x80\x80", false},           // above U+10FFFF
        {"\xE2\x82", false},                   // cut short
        {"\xC2\x41", false},                   // bad continuation
    };
    for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << tessaro::hexDump(c.bytes);
}

TEST(Windows1252, DecodesBothHalvesOfTheUpperRange) {
    EXPECT_EQ(windows1252ToUtf8("abc"), "abc");
    EXPECT_EQ(windows1252ToUtf8("\xA7"), "\xC2\xA7");                 // §
    EXPECT_EQ(windows1252ToUtf8("citt\xE0"), "citt\xC3\xA0");         // à
    EXPECT_EQ(windows1252ToUtf8("\x80"), "\xE2\x82\xAC");             // €
    EXPECT_EQ(windows1252ToUtf8("\x93x\x94"), "\xE2\x80\x9Cx\xE2\x80\x9D");  // curly quotes
    EXPECT_EQ(windows1252ToUtf8("\x81"), "\xC2\x81");                 // unassigned: C1 control
    EXPECT_EQ(windows1252ToUtf8("\xFF"), "\xC3\xBF");
}

TEST(ReadParameterFile, DecodesDropsTheByteOrderMarkAndToleratesMissingFiles) {
    testkit::TempDir dir;
    EXPECT_EQ(readParameterFile(dir.write("utf8.dat", "\xC2\xA7" "A").string()), "\xC2\xA7" "A");
    EXPECT_EQ(readParameterFile(dir.write("ansi.dat", "\xA7" "A").string()), "\xC2\xA7" "A");
    EXPECT_EQ(readParameterFile(dir.write("bom.dat", "\xEF\xBB\xBF{}").string()), "{}");
    EXPECT_EQ(readParameterFile(dir.write("only-bom.dat", "\xEF\xBB\xBF").string()), "");
    EXPECT_EQ(readParameterFile((dir / "missing.dat").string()), "");
    EXPECT_EQ(readParameterFile(dir.path().string()), "");  // a folder reads as empty
}

} // namespace
