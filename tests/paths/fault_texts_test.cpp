/*
 * Tests parseFaultTexts, which splits text into sections at lines starting with the § mark, and
 * FaultTexts, which stores texts under headings. Parsing drops lines before the first heading,
 * empty headings and sections without text, and stores each text with CR LF between its lines. It
 * stops with failed set and repeatedHeading named at the first heading that repeats a stored one,
 * ignoring case.
 */
#include "paths/fault_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using ombrino::FaultTexts;
using ombrino::parseFaultTexts;

// The UTF-8 encoding of §, two bytes.
const std::string kMark = "\xC2\xA7";  // §

std::vector<std::pair<std::string, std::string>> sectionsOf(const FaultTexts& texts) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& s : texts) out.emplace_back(s.heading, s.text);
    return out;
}

// Every line, the last included, gets the line end appended.
std::string joined(std::initializer_list<std::string> lines, const std::string& end) {
    std::string out;
    for (const auto& line : lines) out += line + end;
    return out;
}

TEST(ParseFaultTexts, KeepsSectionsWithHeadingAndTextInBothLineEnds) {
    // The empty line right after A's heading goes, the one between its lines
    // stays; B has no text and is dropped.
    for (const std::string end : {"\r\n", "\n"}) {
        const std::string file = joined({kMark + "A", "", "line 1", "", "line 2", kMark + "B", kMark + "C", "text"}, end);
        const auto parsed = parseFaultTexts(file);
        EXPECT_FALSE(parsed.failed);
        EXPECT_EQ(sectionsOf(parsed.sections),
                  (std::vector<std::pair<std::string, std::string>>{{"A", "line 1\r\n\r\nline 2"}, {"C", "text"}}))
            << "line end " << (end.size() == 2 ? "CR LF" : "LF");
    }
}

TEST(ParseFaultTexts, IgnoresLinesBeforeTheFirstHeadingAndEmptyHeadings) {
    // The bare mark is an empty heading, so orphan, which follows it, is dropped with it.
    const auto parsed = parseFaultTexts("preamble\r\n" + kMark + "\r\norphan\r\n" + kMark + "E1\r\nguasto\r\n");
    EXPECT_EQ(sectionsOf(parsed.sections), (std::vector<std::pair<std::string, std::string>>{{"E1", "guasto"}}));
}

TEST(ParseFaultTexts, LastLineWithoutLineEndAndStrayCarriageReturns) {
    const auto parsed = parseFaultTexts(kMark + "K\r\na\rb\r\nlast");
    // A lone CR stays in the text as is, and the final line counts even without a line end.
    EXPECT_EQ(sectionsOf(parsed.sections), (std::vector<std::pair<std::string, std::string>>{{"K", "a\rb\r\nlast"}}));
}

TEST(ParseFaultTexts, RepeatedHeadingStopsAfterTheSectionsStoredBefore) {
    const auto parsed = parseFaultTexts(joined({kMark + "Uno", "x", kMark + "Due", "y", kMark + "UNO", "z", kMark + "Tre", "w"}, "\r\n"));
    EXPECT_TRUE(parsed.failed);
    EXPECT_EQ(parsed.repeatedHeading, "UNO");
    // UNO repeats Uno regardless of case, so parsing stops and Tre is never stored.
    EXPECT_EQ(sectionsOf(parsed.sections),
              (std::vector<std::pair<std::string, std::string>>{{"Uno", "x"}, {"Due", "y"}}));
}

TEST(ParseFaultTexts, RepeatedHeadingOfADroppedSectionIsNoClash) {
    // Heading a has no text, so it is dropped before it could clash with A.
    const auto parsed = parseFaultTexts(joined({kMark + "A", "x", kMark + "a"}, "\r\n"));
    EXPECT_FALSE(parsed.failed);
    EXPECT_EQ(parsed.sections.Count(), 1u);
}

TEST(FaultTexts, AddressedByPositionAndByHeadingIgnoringCase) {
    FaultTexts texts;
    // Add takes the text first and the heading second, and returns false when the heading already
    // exists in any case.
    EXPECT_TRUE(texts.Add("porta aperta", "Err01"));
    EXPECT_TRUE(texts.Add("sensore guasto", "Caff\xC3\xA8"));  // Caffè
    EXPECT_FALSE(texts.Add("again", "ERR01"));
    ASSERT_EQ(texts.Count(), 2u);
    // Items are numbered from 1, so 0 and 3 are out of range here.
    EXPECT_EQ(*texts.Item(1), "porta aperta");
    EXPECT_EQ(*texts.Item(2), "sensore guasto");
    EXPECT_EQ(texts.Item(0), nullptr);
    EXPECT_EQ(texts.Item(3), nullptr);
    EXPECT_EQ(*texts.Item("err01"), "porta aperta");
    // Case folding covers è to È in UTF-8, not just ASCII letters.
    EXPECT_EQ(*texts.Item("CAFF\xC3\x88"), "sensore guasto");  // CAFFÈ
    EXPECT_EQ(texts.Item("Err02"), nullptr);
}

} // namespace
