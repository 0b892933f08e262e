/*
 * Checks that parseSerialSettings reads text of the form baud,parity,data bits,stop bits into a
 * SerialSettings and that formatSerialSettings writes it back. The good cases show that blanks
 * around fields are ignored and that a parity letter is accepted in upper case but written back in
 * lower case. The bad cases cover missing or extra fields and out-of-range, fractional or
 * non-numeric values, each of which must give an empty result.
 */
#include "platform/serial_settings.h"

#include <gtest/gtest.h>

using tessaro::platform::formatSerialSettings;
using tessaro::platform::parseSerialSettings;
using tessaro::platform::SerialSettings;

namespace {

struct GoodCase {
    const char* text;
    SerialSettings expected;
    const char* formatted;
};

const GoodCase goodCases[] = {
    {"38400,n,8,1", {38400, SerialSettings::Parity::None, 8, SerialSettings::StopBits::One}, "38400,n,8,1"},
    {"115200,n,8,1", {115200, SerialSettings::Parity::None, 8, SerialSettings::StopBits::One}, "115200,n,8,1"},
    {" 9600 , E , 7 , 2 ", {9600, SerialSettings::Parity::Even, 7, SerialSettings::StopBits::Two}, "9600,e,7,2"},
    {"4800,o,5,1.5", {4800, SerialSettings::Parity::Odd, 5, SerialSettings::StopBits::OneAndHalf}, "4800,o,5,1.5"},
    {"250000,m,8,1", {250000, SerialSettings::Parity::Mark, 8, SerialSettings::StopBits::One}, "250000,m,8,1"},
};

TEST(SerialSettings, ParsesAndFormats) {
    for (const auto& c : goodCases) {
        auto parsed = parseSerialSettings(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
        EXPECT_EQ(formatSerialSettings(*parsed), c.formatted);
    }
}

TEST(SerialSettings, RejectsMalformedText) {
    for (const char* bad : {"", "38400", "38400,n,8", "38400,n,8,1,1", "0,n,8,1", "-9600,n,8,1", "38400,x,8,1",
                            "38400,n,9,1", "38400,n,4,1", "38400,n,8,3", "38400.5,n,8,1", "abc,n,8,1", "38400,,8,1"})
        EXPECT_FALSE(parseSerialSettings(bad)) << '"' << bad << '"';
}

} // namespace
