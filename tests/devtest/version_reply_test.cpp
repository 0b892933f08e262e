/*
 * Checks decodeVersionReply, which turns a device's version reply string into a VersionReply, with
 * the device kind choosing the layout. The reply helper frames data pairs, a serial and optional
 * graphics bytes the way a device does, and each test then checks the decoded fields. Hex pairs
 * after the header give Lsb and Msb, then firmware version and date bytes, the serial and, for the
 * graphics layout, two graphics versions; the centrale layout carries its firmware as free text
 * instead. Fields are decoded one by one, so a damaged field leaves only itself at its default.
 */
#include "devtest/version_reply.h"

#include <gtest/gtest.h>

namespace dt = tessaro::devtest;

namespace {

// Twenty characters, the serial length the decoder takes.
constexpr const char* kSerial = "48553778454531392528";

// A version reply: marker and header, the data pairs, the 20 serial
// characters, optional raw graphics bytes, a checksum pair and the stop.
std::string reply(const std::string& dataPairs, const std::string& serial = kSerial, const std::string& graphics = "") {
    // Every reply gets the same checksum pair "3f", so these tests rely on the decoder not
    // rejecting a reply by its checksum.
    return "\x02" "EL0d" + dataPairs + serial + graphics + "3f\x05";
}

TEST(VersionReply, ApplicationLayout) {
    const dt::VersionReply v = dt::decodeVersionReply(reply("3322" "02" "0a" "05" "03" "18"), tessaro::SENSORE_LUT);
    EXPECT_EQ(v.Lsb, 0x33);
    EXPECT_EQ(v.Msb, 0x22);
    // Pair 02 gives "2" and pair 0a gives "10"; the two decimal texts are joined into "210".
    EXPECT_EQ(v.Versione_Firmware, "210");  // 2 then 10, no separator
    // The date bytes 05, 03 and 0x18 = 24 print as two-digit day, month and year.
    EXPECT_EQ(v.Data_Firmware, "05/03/24");
    EXPECT_EQ(v.Seriale, kSerial);
    EXPECT_EQ(v.Versione_Grafica_Prevista, "00");
    EXPECT_EQ(v.Versione_Grafica_Letta, "00");
}

TEST(VersionReply, GraphicsVersionsAsNumbersOrCharacters) {
    using std::string_literals::operator""s;
    // The first two graphics bytes make the expected version and the last two the read version;
    // each byte below 30 prints as decimal text, otherwise the pair is kept as raw characters.
    struct Case {
        std::string graphics;
        std::string prevista;
        std::string letta;
    } cases[] = {
        {"\x01\x02\x00\x00"s, "12", "00"},
        {"\x00\x1d\x03\x04"s, "029", "34"},           // decimal texts, joined
        {"2B10"s, "2B", "10"},                          // 30 or more: the characters
        {"\x1e\x01\x00\x1e"s, "\x1e\x01"s, "\x00\x1e"s},  // either byte from 30 on
    };
    for (const Case& c : cases) {
        // Pairs 01 and 05 give firmware "15", and 1f, 0c and 63 give 31, 12 and 99 for the date.
        const dt::VersionReply v =
            dt::decodeVersionReply(reply("3322" "01" "05" "1f" "0c" "63", kSerial, c.graphics), tessaro::TERMINALE_GRAPH);
        EXPECT_EQ(v.Versione_Firmware, "15");
        EXPECT_EQ(v.Data_Firmware, "31/12/99");
        EXPECT_EQ(v.Versione_Grafica_Prevista, c.prevista);
        EXPECT_EQ(v.Versione_Grafica_Letta, c.letta);
    }
}

TEST(VersionReply, CentraleLayout) {
    // After the Lsb and Msb pairs the firmware text runs up to the 20-character serial; this
    // layout has no date.
    const dt::VersionReply v = dt::decodeVersionReply("\x02" "EC0d" "0125" "V1.2.3-abc" + std::string(kSerial) + "3f\x05",
                                                  tessaro::DISPO_CENTRALE);
    EXPECT_EQ(v.Lsb, 0x01);
    EXPECT_EQ(v.Msb, 0x25);
    EXPECT_EQ(v.Versione_Firmware, "V1.2.3-abc");
    EXPECT_EQ(v.Data_Firmware, "");
    EXPECT_EQ(v.Seriale, kSerial);
}

// Each field is read on its own: a bad or missing one keeps its default.
TEST(VersionReply, BadFieldsKeepTheirDefaults) {
    // "zz" is not hex, so Lsb stays 0 while Msb still reads 0x22; "0x02" spoils only the firmware,
    // "01-3" only the date, and a 10-character serial leaves Seriale empty.
    struct Case {
        std::string reply;
        int lsb, msb;
        const char* firmware;
        const char* date;
        const char* serial;
    } cases[] = {
        {"", 0, 0, "", "", ""},
        {"\x02\x05", 0, 0, "", "", ""},
        {"\x02" "EL0d" "3", 0, 0, "", "", ""},                       // odd length, one digit
        {"\x02" "EL0d" "33" "2", 0x33, 0, "", "", ""},
        {"\x02" "EL0d" "zz22" "0102" "0103" "18", 0, 0x22, "12", "01/03/24", ""},
        {"\x02" "EL0d" "3322" "0x02" "0103" "18", 0x33, 0x22, "", "01/03/24", ""},
        {"\x02" "EL0d" "3322" "0102" "01-318", 0x33, 0x22, "12", "", ""},
        {reply("3322" "0102" "0103" "18", "4855377845"), 0x33, 0x22, "12", "01/03/24", ""},  // serial cut short
    };
    for (const Case& c : cases) {
        const dt::VersionReply v = dt::decodeVersionReply(c.reply, tessaro::SENSORE_LUT);
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(v.Lsb, c.lsb);
        EXPECT_EQ(v.Msb, c.msb);
        EXPECT_EQ(v.Versione_Firmware, c.firmware);
        EXPECT_EQ(v.Data_Firmware, c.date);
        EXPECT_EQ(v.Seriale, c.serial);
        EXPECT_EQ(v.Versione_Grafica_Prevista, "00");
        EXPECT_EQ(v.Versione_Grafica_Letta, "00");
    }
    // With no serial and closing pair after "V1", the firmware text is left empty.
    EXPECT_EQ(dt::decodeVersionReply("\x02" "EC0d" "0125" "V1", tessaro::DISPO_CENTRALE).Versione_Firmware, "");
}

} // namespace
