/*
 * Checks JsonParse, a lenient reader that builds a JsonValue tree and leaves an error text
 * readable through JsonParseErrors. A table of documents pins the tree, formatted on one line by
 * formatJsonTree with indent 0, and the error text for each case. Separate tests cover the nesting
 * limit and the error text being reset by each parse and kept per thread. Others cover fractions
 * read the same under any locale and the error text growing only linearly. Random and truncated
 * inputs only have to finish without failure.
 */
#include "support/json_format.h"
#include "support/json_parse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <thread>

using namespace tessaro;

namespace {

// The name only labels the case in test output, through PrintTo.
struct ParseCase {
    const char* name;
    std::string text;
    std::string tree;     // formatJsonTree(result, 0)
    std::string errors;   // JsonParseErrors() afterwards
};

// gtest prints parameters through this overload, so a failure shows the case name instead of the
// whole document text.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class JsonParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(JsonParseTable, BuildsTreeAndErrorText) {
    const ParseCase& c = GetParam();
    const JsonValue result = JsonParse(c.text);
    EXPECT_EQ(formatJsonTree(result, 0), c.tree);
    EXPECT_EQ(JsonParseErrors(), c.errors);
}

// Expected duplicate-key lines are this text, then ": ", the key and CRLF.
const std::string kDup(kJsonDuplicateKey);

INSTANTIATE_TEST_SUITE_P(
    Documents, JsonParseTable,
    ::testing::Values(
        ParseCase{"EmptyText", "", "(empty)", "Invalid JSON"},
        ParseCase{"OnlyBlanksAndComment", "  // nothing\n", "(empty)", "Invalid JSON"},
        ParseCase{"Letter", "  abc", "(empty)", "Invalid JSON"},
        ParseCase{"BareNumber", "12", "(empty)", "Invalid JSON"},
        ParseCase{"EmptyObject", "{}", "{}", ""},
        ParseCase{"EmptyArray", " [ ] ", "[]", ""},
        ParseCase{"ByteOrderMark", "\xEF\xBB\xBF{\"a\":1}", "{\"a\": 1}", ""},
        ParseCase{"CommentsAndParentheses",
                  "// heading\r\n/* block\n * more */ ( { /*k*/ a : (1) // tail\n , b:2 } )",
                  "{\"a\": 1, \"b\": 2}", ""},
        ParseCase{"CommentTextWithSlashAndStar", "// see C:/params\n{/* 2*3 / 4 */a:1}", "{\"a\": 1}", ""},
        ParseCase{"KeyStyles", "{a:1, 'b':2, \"c d\":3, \"x\ty\r\nz\":4}",
                  "{\"a\": 1, \"b\": 2, \"cd\": 3, \"xyz\": 4}", ""},
        ParseCase{"ColonInsideQuotedKey", "{\"a:b\":1}", "{\"a:b\": 1}", ""},
        ParseCase{"BackslashInKeyIsPlain", "{\"a\\n\":1}", "{\"a\\\\n\": 1}", ""},
        ParseCase{"KeysAreCaseSensitive", "{a:1, A:2}", "{\"a\": 1, \"A\": 2}", ""},
        ParseCase{"MembersWithoutCommas", "{\"a\":1 \"b\":\"x\"\n'c':[1 2]}",
                  "{\"a\": 1, \"b\": \"x\", \"c\": [1, 2]}", ""},
        ParseCase{"DuplicateKeyKeepsFirst", "{\"a\":1,\"a\":2,\"b\":3}", "{\"a\": 1}", kDup + ": a\r\n"},
        ParseCase{"Numbers", "[12, -7, +5, 12.5, 1e3, 1E3, 2.5e-1, 0.1]",
                  "[12, -7, 5, 12.5, 1000.0, 1000.0, 0.25, 0.1]", ""},
        ParseCase{"Int32Limits", "[2147483647, -2147483648]", "[2147483647, -2147483648]", ""},
        ParseCase{"IntegerOverflowInArray", "[1, 3000000000, 2]", "[1]", "Overflow: , 2]\r\n"},
        ParseCase{"IntegerOverflowInObject", "{\"n\": 3000000000}", "{}", "Overflow: n\r\n"},
        ParseCase{"DoubleOverflow", "[1e999]", "[]", "Overflow: ]\r\n"},
        ParseCase{"DoubleUnderflowIsZero", "[1e-999]", "[0.0]", ""},
        ParseCase{"TypeMismatchInArray", "[1-2]", "[]", "Type mismatch: ]\r\n"},
        ParseCase{"TypeMismatchInObject", "{\"a\": 1-2}", "{}", "Type mismatch: a\r\n"},
        ParseCase{"TrailingCommaInArray", "[1,]", "[1]", "Type mismatch: ]\r\n"},
        ParseCase{"ArrayFailureQuotesAtMost20Chars", "[1-2 abcdefghijklmnopqrstuvwxyz]", "[]",
                  "Type mismatch:  abcdefghijklmnopqrs\r\n"},
        ParseCase{"Literals", "[true, false, null]", "[true, false, null]", ""},
        ParseCase{"Escapes", R"(["\"\\\/\'", "\b\f\n\r\t", "\u0041\u00e9\u20AC", "\q", "it's", 'say "hi"'])",
                  R"(["\"\\/'", "\b\f\n\r\t", "Aé€", "q", "it's", "say \"hi\""])", ""},
        ParseCase{"UnicodeEscapeLeadingDigitsOnly", R"(["\u4xyzB", "\uzzzzC"])", "[\"\\u0004B\", \"\\u0000C\"]",
                  ""},
        ParseCase{"SurrogatePair", R"(["\uD83D\uDE00"])", "[\"\xF0\x9F\x98\x80\"]", ""},
        ParseCase{"LoneSurrogates", R"(["\uD83Dx", "\uDE00", "\uD83D\u0041", "\uD83D"])",
                  "[\"\xEF\xBF\xBDx\", \"\xEF\xBF\xBD\", \"\xEF\xBF\xBD" "A\", \"\xEF\xBF\xBD\"]", ""},
        ParseCase{"Utf8TextKept", "{\"città\": \"perché\"}", "{\"città\": \"perché\"}", ""},
        ParseCase{"Nested", "{\"x\": {\"y\": [1, {\"z\": null}, []]}}", "{\"x\": {\"y\": [1, {\"z\": null}, []]}}",
                  ""},
        ParseCase{"TrailingTextIgnored", "{} xyz", "{}", ""},
        ParseCase{"InvalidKey", "{\"a\" 1}", "{\"a\": 1}", "Invalid Key at position 6 : a\r\n"},
        ParseCase{"MisspeltTrueInArray", "[1, tru]", "[1]",
                  "Invalid Boolean at position 5 : tru]\r\nInvalid value at position 5 : tru]\r\n"},
        ParseCase{"PositionsCountCharacters", "[\"é\", tru]", "[\"é\"]",
                  "Invalid Boolean at position 7 : tru]\r\nInvalid value at position 7 : tru]\r\n"},
        ParseCase{"MisspeltNullInObject", "{\"a\": nul}", "{\"a\": (empty), \"nul}\": (empty)}",
                  "Invalid null value at position 7 : nul}\r\nInvalid value at position 11 : \r\n"},
        ParseCase{"StuckValueEndsEveryContainer", "{\"a\": [[fx]], \"b\": 1}", "{\"a\": [[]]}",
                  "Invalid Boolean at position 9 : fx]], \"b\": 1}\r\nInvalid value at position 9 : fx]], \"b\": 1}\r\n"},
        ParseCase{"UnterminatedString", "{\"a\": \"abc", "{\"a\": \"abc\"}", "Invalid value at position 11 : \r\n"},
        ParseCase{"NumberAtEndOfTextHasNoValue", "[1, 2", "[1, (empty)]", "Invalid value at position 6 : \r\n"},
        ParseCase{"FailedInnerObjectLeavesOuterGoing", "[{\"a\":1,\"a\":2}, 3]", "[{\"a\": 1}]",
                  kDup + ": a\r\nType mismatch: }, 3]\r\n"}));

// 100000 opening brackets exceed kJsonMaxDepth (512), and the error names position 513, the first
// bracket past the limit. The loop follows item 1 of each nested array to count the levels that
// were kept.
TEST(JsonParse, DeepNestingEndsWithAnErrorLine) {
    const JsonValue result = JsonParse(std::string(100000, '['));
    EXPECT_EQ(JsonParseErrors(), "Nesting deeper than 512 levels at position 513\r\n");
    int depth = 0;
    for (JsonValue v = result; v.isCollection(); v = v.item(1)) ++depth;
    EXPECT_EQ(depth, kJsonMaxDepth);

    // Exactly 512 levels parse without error, so the limit itself is allowed.
    JsonParse(std::string(512, '[') + std::string(512, ']'));
    EXPECT_EQ(JsonParseErrors(), "");
}

// Each parse starts with empty error text, so an earlier failure never shows through.
TEST(JsonParse, ErrorTextIsClearedByTheNextParse) {
    JsonParse("x");
    EXPECT_EQ(JsonParseErrors(), "Invalid JSON");
    JsonParse("{\"a\":1}");
    EXPECT_EQ(JsonParseErrors(), "");
}

// The text is kept per thread. The other thread's "Invalid JSON" does not replace the
// duplicate-key line this thread left.
TEST(JsonParse, ErrorTextIsPerThread) {
    JsonParse("{\"a\":1,\"a\":2}");
    std::string other;
    std::thread([&] {
        JsonParse("nothing");
        other = JsonParseErrors();
    }).join();
    EXPECT_EQ(other, "Invalid JSON");
    EXPECT_EQ(JsonParseErrors(), kDup + ": a\r\n");
}

TEST(JsonParse, FractionsReadTheSameUnderACommaLocale) {
    // The name is copied, because the string setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    bool switched = false;
    for (const char* name : {"it_IT.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "it_IT", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            switched = true;
            break;
        }
    }
    const JsonValue result = JsonParse("[12.5, 1.5e1]");
    // The locale is restored before the skip and the checks, so a failing check cannot leave a
    // comma locale for later tests.
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched) GTEST_SKIP() << "no comma-decimal locale installed";
    // Under a comma-decimal locale, a locale-dependent reading would stop at the dot. These values
    // show the parser reads the dot either way.
    EXPECT_EQ(result.item(1).number(), 12.5);
    EXPECT_EQ(result.item(2).number(), 15.0);
}

TEST(JsonParse, HugeFaultyDocumentKeepsErrorTextLinear) {
    // Each member's value is a misspelt boolean quoting "the rest of the text".
    std::string text = "{";
    // 20000 members, each giving an error line. If each line quoted all the text after it, the
    // total would be about 20000 times the text size. The bound allows only twice the text, plus 1
    // MiB, plus 80 bytes per member.
    for (int i = 0; i < 20000; ++i) text += "a" + std::to_string(i) + ": tx, ";
    text += "}";
    JsonParse(text);
    EXPECT_LT(JsonParseErrors().size(), 2u * text.size() + (1u << 20) + 80u * 20000u);
}

// Random and truncated inputs: no crash, no hang, no sanitizer report.
TEST(JsonParseRobustness, RandomTextsOverJsonAlphabet) {
    // A fixed seed, so a failing input comes back the same on every run.
    std::mt19937 rng(20261212);
    const std::string alphabet = "{}[]()\"'\\/*:,.eE+-0123456789 \r\n\ttrufalsn\xC3\xA9x";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 200);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        const int len = length(rng);
        for (int i = 0; i < len; ++i) text += alphabet[pick(rng)];
        // On odd n a "{" (n%4 is 1) or "[" (n%4 is 3) is put in front, so half the inputs start as
        // a container and reach deeper code.
        if (n % 2) text.insert(0, 1, "{["[n % 4 / 2]);
        const JsonValue v = JsonParse(text);
        // Whatever the text, the top-level result is never a scalar.
        EXPECT_TRUE(v.isEmpty() || v.isDictionary() || v.isCollection());
    }
}

// Any byte value can appear, NUL and invalid UTF-8 included. Only returning counts.
TEST(JsonParseRobustness, RandomBytes) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 5000; ++n) {
        std::string text = n % 2 ? "[" : "{";
        for (int i = 0; i < 100; ++i) text += static_cast<char>(byte(rng));
        JsonParse(text);
    }
}

TEST(JsonParseRobustness, EveryPrefixOfADocument) {
    const std::string doc =
        "{\"ELENCO\": [{\"MICRO\": [\"a\", 'b'], \"size\": 256}, {MICRO: [\"c\"], size: \"1.5e2\"}],"
        " /* c */ \"x\": [true, false, null, -1.5E-3, \"\\u00e9\\uD83D\\uDE00\\q\"], // end\n \"y\": {}}";
    ASSERT_TRUE(JsonParse(doc).isDictionary());
    ASSERT_EQ(JsonParseErrors(), "");
    // The empty prefix gives no dictionary. Every longer prefix starts with "{", so it must still
    // give a dictionary however it is cut.
    for (std::size_t n = 0; n < doc.size(); ++n) {
        const JsonValue v = JsonParse(doc.substr(0, n));
        EXPECT_EQ(v.isDictionary(), n > 0) << n;
    }
}

} // namespace
