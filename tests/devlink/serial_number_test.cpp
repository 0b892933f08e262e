#include "devlink/serial_number.h"

#include <gtest/gtest.h>

namespace dl = tessaro::devlink;

namespace {

// Boot date 15/03/24, progressive 000123, model 210033, check digits 26.
constexpr const char* kValid = "48553778454531392528";

TEST(SerialNumber, DecodesAValidNumber) {
    const dl::SerialCodes decoded = dl::decodeSerial(dl::serialCodes(kValid));
    EXPECT_EQ(dl::serialText(decoded), "15032400012321003326");
    EXPECT_TRUE(dl::serialCheckOk(decoded));
    const dl::BoardIdentity id = dl::boardIdentity(decoded);
    EXPECT_EQ(id.data_boot, "15/03/24");
    EXPECT_EQ(id.numero_prog, "000123");
    EXPECT_EQ(id.modello, "210033");
}

TEST(SerialNumber, WrongCheckDigitsOrAnyChangedDigitFailTheCheck) {
    for (std::size_t i = 0; i < dl::kSerialLength; ++i) {
        std::string changed = kValid;
        changed[i] = changed[i] == '9' ? '0' : static_cast<char>(changed[i] + 1);
        EXPECT_FALSE(dl::serialCheckOk(dl::decodeSerial(dl::serialCodes(changed)))) << i;
    }
}

// Characters that are not digits decode by the same rule and stay in range;
// the check digits are read as far as they are digits.
TEST(SerialNumber, NonDigitsDecodeWithinRange) {
    for (int c : {0, 1, 32, 47, 58, 127, 128, 255}) {
        const dl::SerialCodes decoded = dl::decodeSerial(dl::serialCodes(std::string(dl::kSerialLength, char(c))));
        for (std::int16_t code : decoded) {
            EXPECT_GE(code, 0) << c;
            EXPECT_LE(code, 255) << c;
        }
        (void)dl::serialCheckOk(decoded);
        EXPECT_EQ(dl::boardIdentity(decoded).data_boot.size(), 8u);
    }
    EXPECT_EQ(dl::serialCodes("12")[2], 0);  // short text: missing codes are 0
}

TEST(SerialNumber, CheckNumberReadAsFarAsItIsDigits) {
    dl::SerialCodes decoded = dl::serialCodes("000000000000000000xx");
    // 18 times '0' (48) = 864, modulo 256 = 96, modulo 100 = 96.
    EXPECT_FALSE(dl::serialCheckOk(decoded));
    decoded = dl::serialCodes("00000000000000000096");
    EXPECT_TRUE(dl::serialCheckOk(decoded));
    decoded = dl::serialCodes("0000000000000000009x");
    EXPECT_FALSE(dl::serialCheckOk(decoded));  // 9, not 96
    // With no digits the check number is 0: a sum that ends in 00 passes.
    decoded = dl::serialCodes(std::string(17, '0') + "\x34" "xx");  // 17*48 + 52 = 868 -> 100 -> 0
    EXPECT_TRUE(dl::serialCheckOk(decoded));
}

TEST(SerialNumber, BootDatesAreYears2000To2099) {
    EXPECT_EQ(dl::parseBootDate("15/03/24"), (dl::SerialDate{2024, 3, 15}));
    EXPECT_EQ(dl::parseBootDate("01/01/00"), (dl::SerialDate{2000, 1, 1}));
    EXPECT_EQ(dl::parseBootDate("31/12/99"), (dl::SerialDate{2099, 12, 31}));
    EXPECT_EQ(dl::parseBootDate("29/02/24"), (dl::SerialDate{2024, 2, 29}));
    for (const char* bad : {"29/02/23", "32/01/24", "00/01/24", "01/13/24", "1/3/24", "15-03-24", "ab/03/24", "+1/03/24", ""})
        EXPECT_FALSE(dl::parseBootDate(bad)) << bad;
    EXPECT_EQ(dl::parseListDate("01/06/2023"), (dl::SerialDate{2023, 6, 1}));
    EXPECT_EQ(dl::parseListDate("1.6.23"), (dl::SerialDate{2023, 6, 1}));
    EXPECT_EQ(dl::parseListDate("2023-06-01"), (dl::SerialDate{2023, 6, 1}));
    for (const char* bad : {"2023/06", "01/06/2023/1", "01/06/202", "x", "", "31/06/2023"})
        EXPECT_FALSE(dl::parseListDate(bad)) << bad;
}

TEST(SerialNumber, AllowedModelList) {
    const std::string refused = "Verifica serial number fallita\r\n-R:\"210033\"";
    struct Case {
        std::vector<std::string> allowed;
        std::string expected;
    } cases[] = {
        {{}, ""},
        {{"210033,01/01/2024"}, ""},           // allowed since before the boot date
        {{"210033,15/03/2024"}, ""},           // from the boot date itself
        {{"210033,16/03/2024"}, refused + "\r\n-W:\"210033\""},
        {{"210033"}, ""},                      // no date: any board of the model
        {{"210033,01/01/2024,x"}, ""},         // not exactly two fields
        {{"210033,soon"}, refused + "\r\n-W:\"210033\""},
        {{"111111,01/01/2000", "222222"}, refused + "\r\n-W:\"111111\"\r\n-W:\"222222\""},
        // The first entry that allows the board decides.
        {{"111111", "210033,2020-01-01", "333333"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dl::checkAllowedModels(c.allowed, "210033", "15/03/24"), c.expected)
            << (c.allowed.empty() ? "(empty)" : c.allowed[0]);
    }
    EXPECT_EQ(dl::checkAllowedModels({"210033,01/01/2020"}, "210033", "?5/03/24"), refused + "\r\n-W:\"210033\"");
}

} // namespace
