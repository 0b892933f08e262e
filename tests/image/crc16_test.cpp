/*
 * Checks crc16 against fixed check values and a bitwise reference, and the bounds of
 * Calcola_CRC16, which takes a length and then a start offset.
 */
#include "image/crc16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using tessaro::image::Calcola_CRC16;
using tessaro::image::crc16;

namespace {

// Bit-by-bit reference: the plain definition of the reflected register.
std::uint16_t referenceCrc(std::string_view data) {
    // The register starts at 0xFFFF, shifts right with the reflected polynomial 0xA001 and is
    // returned with no final XOR.
    std::uint16_t r = 0xFFFF;
    for (unsigned char b : data) {
        r ^= b;
        for (int i = 0; i < 8; ++i) r = (r & 1) ? static_cast<std::uint16_t>((r >> 1) ^ 0xA001) : static_cast<std::uint16_t>(r >> 1);
    }
    return r;
}

} // namespace

TEST(Crc16, CheckValues) {
    struct Case { std::string text; std::uint16_t crc; };
    const Case cases[] = {
        {"123456789", 0x4B37},
        {"abc", 0x5749},
        {"", 0xFFFF},
    };
    // The empty text returns the initial 0xFFFF.
    for (const auto& c : cases) EXPECT_EQ(crc16(c.text), c.crc) << '"' << c.text << '"';
}

TEST(Crc16, MatchesBitwiseReferenceAtEveryLengthAndAlignment) {
    std::mt19937 rng(7);
    std::string data(300, '\0');
    for (auto& c : data) c = static_cast<char>(rng());
    // Starts 0 to 8 with lengths in steps of 7 vary both alignment and tail length.
    for (std::size_t start = 0; start < 9; ++start)
        for (std::size_t len = 0; len + start <= data.size(); len += 7)
            ASSERT_EQ(crc16(std::string_view(data).substr(start, len)), referenceCrc(std::string_view(data).substr(start, len)))
                << "start " << start << " length " << len;
}

TEST(Crc16, CalcolaRangeAndBounds) {
    const std::string text = "xx123456789yy";
    // Length 9 from offset 2 covers "123456789" between the padding.
    EXPECT_EQ(Calcola_CRC16(text, 9, 2), 0x4B37);
    // A zero length at the very end is allowed and gives 0xFFFF.
    EXPECT_EQ(Calcola_CRC16(text, 0, 13), 0xFFFF);
    // A range past the 13 characters, a start past the end, or a negative start or length throws
    // out_of_range.
    EXPECT_THROW(Calcola_CRC16(text, 12, 2), std::out_of_range);
    EXPECT_THROW(Calcola_CRC16(text, 1, 14), std::out_of_range);
    EXPECT_THROW(Calcola_CRC16(text, -1, 0), std::out_of_range);
    EXPECT_THROW(Calcola_CRC16(text, 1, -1), std::out_of_range);
}
