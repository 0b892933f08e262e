/*
 * Checks the text codecs of reply values: bytes as two lowercase hex digits, hex text to a long, a
 * data byte of a reply, and four-byte singles in both directions. It also checks Hex_Scalato,
 * which reads eight hex digits as a single, scales it and rounds it to a 16-bit integer. Bad input
 * comes back as an empty optional, or as -32768 from Hex_Scalato.
 */
#include "devtest/value_codecs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dt = tessaro::devtest;

namespace {

TEST(ValueCodecs, ByteHexIsTwoLowercaseDigits) {
    EXPECT_EQ(dt::Byte_Hex(0x00), "00");
    EXPECT_EQ(dt::Byte_Hex(0x0A), "0a");
    EXPECT_EQ(dt::Byte_Hex(0x3C), "3c");
    EXPECT_EQ(dt::Byte_Hex(0xFF), "ff");
}

TEST(ValueCodecs, HexLongReadsEitherCaseAndRefusesTheRest) {
    EXPECT_EQ(dt::Hex_Long("0d"), 13);
    EXPECT_EQ(dt::Hex_Long("FF"), 255);
    EXPECT_EQ(dt::Hex_Long("aB"), 171);
    // Eight digits are taken as a 32-bit two's-complement value, so "ffffffff" is -1; nine digits
    // are refused.
    EXPECT_EQ(dt::Hex_Long("ffffffff"), -1);
    for (const char* bad : {"", "g0", "0x", " 1", "-1", "123456789", "1\x05"})
        EXPECT_FALSE(dt::Hex_Long(bad).has_value()) << bad;
}

TEST(ValueCodecs, ReplyDataBytesStartAtCharacterSix) {
    const std::string reply = "\x02" "ELA1" "0A" "ff" "z1" "\x05";
    // Data byte n is read from characters 6 + 2n and 7 + 2n, counted from one. Byte 0 comes from
    // "0A", while byte 3 would need characters 12 and 13 of a 12-character reply.
    EXPECT_EQ(dt::replyDataByte(reply, 0), 0x0A);
    EXPECT_EQ(dt::replyDataByte(reply, 1), 0xFF);
    EXPECT_FALSE(dt::replyDataByte(reply, 2).has_value());  // not hexadecimal
    EXPECT_FALSE(dt::replyDataByte(reply, 3).has_value());  // one character left
    EXPECT_FALSE(dt::replyDataByte("", 0).has_value());
}

struct ScalatoCase {
    const char* text;
    bool reverse;
    double scale;
    std::int16_t expected;
};

class HexScalato : public ::testing::TestWithParam<ScalatoCase> {};

TEST_P(HexScalato, Converts) {
    const ScalatoCase& c = GetParam();
    EXPECT_EQ(dt::Hex_Scalato(c.text, c.reverse, c.scale), c.expected) << c.text;
}

// With reverse set, the bytes are read least significant first, so "0000c842" and "42c80000" both
// give 100.0, which scaled by 100 is 10000. Scaled by 1000 it is 100000, above 32767, so the
// result is -32768, the same value bad text gets.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexScalato,
    ::testing::Values(ScalatoCase{"0000c842", true, 100, 10000},    // 100.0 least significant first
                      ScalatoCase{"42c80000", false, 100, 10000},   // the same, most significant first
                      ScalatoCase{"0000C842", true, 1, 100},        // upper case
                      ScalatoCase{"0000c842xx", true, 1, 100},      // digits past the eighth are ignored
                      ScalatoCase{"0000c8c2", true, 10, -1000},     // -100.0
                      ScalatoCase{"00002040", true, 1, 2},          // 2.5 rounds to even
                      ScalatoCase{"00006040", true, 1, 4},          // 3.5 rounds to even
                      ScalatoCase{"0000c03f", true, 1, 2},          // 1.5 rounds to even
                      ScalatoCase{"0000c842", true, 1000, -32768},  // 100000 does not fit
                      ScalatoCase{"0000c07f", true, 1, -32768},     // not a number
                      ScalatoCase{"0000c84", true, 100, -32768},    // 7 digits
                      ScalatoCase{"", true, 100, -32768},
                      ScalatoCase{"0000c8g2", true, 100, -32768}));  // not hexadecimal

TEST(ValueCodecs, SinglesRoundTripLeastSignificantFirst) {
    // The bytes come least significant first, the order in which Hex_Single reads them back.
    const auto bytes = dt::Single_Byte(100.0f);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x00, 0x00, 0xC8, 0x42}));
    std::string reply = "\x02" "ELA1";
    for (std::uint8_t b : dt::Single_Byte(-21.75f)) reply += dt::Byte_Hex(b);
    // Offsets count from one. From 6, the eight digits end at the last character of the
    // 13-character reply; from 8, they would run past it.
    EXPECT_EQ(dt::Hex_Single(reply, 6), -21.75f);
    EXPECT_FALSE(dt::Hex_Single(reply, 8).has_value());  // runs past the end
    EXPECT_FALSE(dt::Hex_Single(reply, 0).has_value());
}

} // namespace
