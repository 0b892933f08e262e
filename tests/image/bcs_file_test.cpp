/*
 * Tests the BCS text format and the FlashImage code that writes and reads it. A BCS file keeps two
 * seed characters in clear and writes each following byte XORed with a running key as uppercase
 * hex; scrambleBcs and unscrambleBcs convert between that text and the plain record, and bcsLayout
 * checks the record's marks. The round-trip fixture loads an Intel hex file into a FlashImage,
 * generates the BCS beside it and reads it back with importa_prg, with message boxes recorded
 * instead of shown. TipoMicro, which takes the microcontroller name from the decrypted record, and
 * the checksum helpers are covered too.
 */
#include "image/bcs_file.h"
#include "image/flash_image.h"
#include "image/intel_hex.h"
#include "image/ui_wait.h"
#include "platform/recording_message_box.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>

using namespace tessaro::image;
using tessaro::platform::MessageIcon;

namespace {

TEST(BcsScramble, KeyRunsFromTheSeeds) {
    // Seeds 0 and 7: keys 0x67, 0x9E, 0xD5, ...
    const std::string plain = std::string("07") + '\x00' + '\x00' + '\x00' + '\xFF';
    // The seeds "07" stay as text; the listed keys 0x67, 0x9E, 0xD5 and 0x0C step by 0x37 modulo
    // 256.
    EXPECT_EQ(scrambleBcs(plain), "07679ED5F3"); // 0xFF ^ 0x0C = 0xF3
    // Reading back skips line breaks and accepts lower-case hex digits.
    EXPECT_EQ(unscrambleBcs("07679E\r\nD5F3\r\n"), plain);
    EXPECT_EQ(unscrambleBcs("07679ed5f3\n"), plain);
}

TEST(BcsScramble, MalformedTextIsRejected) {
    // One digit, an odd count of hex digits after the seeds, a non-hex digit and an embedded space
    // each throw.
    for (const char* text : {"0", "07679", "07G79E", "0767 9E"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(unscrambleBcs(text), BcsFormatError);
    }
    // A record from seeds, five text fields and two program bytes; cutting its last character
    // removes the end mark.
    const std::string good = buildBcsRecord('0', '7', {"PIC", "S1", "1.0", "", ""}, std::vector<std::uint8_t>{1, 2});
    EXPECT_NO_THROW(bcsLayout(good));
    EXPECT_THROW(bcsLayout(good.substr(0, good.size() - 1)), BcsFormatError); // no end mark
    std::string noProgramMark = good;
    // Overwriting the 0x0E program mark leaves no program part to find.
    noProgramMark[noProgramMark.find('\x0E')] = 'x';
    EXPECT_THROW(bcsLayout(noProgramMark), BcsFormatError);
    EXPECT_THROW(bcsLayout("07"), BcsFormatError);
}

class BcsRoundTrip : public ::testing::Test {
protected:
    // A no-op wait, a recording message box and a fixed title let the tests check box text, title
    // and icon.
    BcsRoundTrip() {
        image.setUiWait(&noWait);
        image.setMessageBox(&box);
        image.setTitle("Vespiro");
    }
    testkit::TempDir dir;
    NoUiWait noWait;
    tessaro::platform::RecordingMessageBox box;
    FlashImage image;
};

TEST_F(BcsRoundTrip, GeneratedFileReadsBackAsThePlainRecord) {
    const auto hex = dir.write("prog_07.hex", ":0400000001020304F2\r\n:00000001FF\r\n");
    ASSERT_TRUE(image.hex_decodifica(hex.string()));
    // Kept to compare with the checksum that importa_prg recomputes from the BCS.
    const auto hexChecksum = image.checksum_cod_bcs;
    ASSERT_TRUE(image.hex_genera_bcs("PIC18F", "Scheda", "1.2", "05/12/2019", "però"));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "File Generato Correttamente!");
    EXPECT_EQ(box.shown()[0].title, "Vespiro");
    EXPECT_EQ(box.shown()[0].icon, MessageIcon::Information);

    const auto bcs = dir / "prog_07.bcs";
    const std::string text = testkit::readFile(bcs);
    ASSERT_GE(text.size(), 4u);
    // The BCS is written beside the hex as prog_07.bcs and begins with the same "07".
    EXPECT_EQ(text.substr(0, 2), "07");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // The whole scrambled record is one line, ended by its CRLF.
    EXPECT_EQ(text.find('\n'), text.size() - 1); // one line

    // Fields are separated by tab, LF, 0x0B, 0x0C, CR and the 0x0E program mark, the record ends
    // with 0x0F, and "però" is stored in Windows-1252 with ò as 0xF2.
    const std::string plain = std::string("07\tPIC18F\nScheda\x0B" "1.2\x0C" "05/12/2019\r" "per\xF2\x0E") +
                              std::string("\x01\x02\x03\x04\xFF", 5) + "\x0F";
    FlashImage reader;
    reader.setUiWait(&noWait);
    ASSERT_TRUE(reader.importa_prg(bcs.string()));
    EXPECT_TRUE(testkit::sameBytes(reader.file_decrypt, plain));
    EXPECT_EQ(reader.TipoMicro(), "PIC18F");
    EXPECT_EQ(reader.flash()[0], 1);
    EXPECT_EQ(reader.flash()[3], 4);
    EXPECT_EQ(reader.check_flash, hexChecksum);
    EXPECT_EQ(reader.dimens_file, static_cast<std::int32_t>(plain.size()) + 1);
    EXPECT_FALSE(reader.eXtend_file);
}

TEST_F(BcsRoundTrip, GenerationNeedsALoadedHexAndTheFields) {
    // With no hex loaded yet, generation fails with a warning box.
    EXPECT_FALSE(image.hex_genera_bcs("PIC", "S", "1", "", ""));
    EXPECT_EQ(box.shown().back().text, "File hex non caricato per generare il bcs");
    EXPECT_EQ(box.shown().back().icon, MessageIcon::Warning);
    ASSERT_TRUE(image.hex_decodifica(dir.write("ab.hex", ":0100000055AA\r\n:00000001FF\r\n").string()));
    // Any one of micro, board and version left empty is refused; date and text may be empty.
    for (auto [micro, board, version] : {std::tuple{"", "S", "1"}, {"P", "", "1"}, {"P", "S", ""}}) {
        EXPECT_FALSE(image.hex_genera_bcs(micro, board, version, "", ""));
        EXPECT_EQ(box.shown().back().text, "Inseirire tutti i campi");
    }
    // Writing into a folder that is gone.
    ASSERT_TRUE(image.hex_decodifica(dir.write("sub/xy.hex", ":0100000055AA\r\n:00000001FF\r\n").string()));
    // The folder is removed after loading, so the BCS file cannot be created.
    std::filesystem::remove_all(dir / "sub");
    EXPECT_FALSE(image.hex_genera_bcs("P", "S", "1", "", ""));
    EXPECT_EQ(box.shown().back().text, "Impossibile Creare il File!");
}

TEST_F(BcsRoundTrip, MalformedBcsLeavesNothingLoaded) {
    image.importa_bin(dir.write("fw.bin", "abc").string(), "");
    ASSERT_EQ(image.dimens_file, 3);
    // A malformed BCS throws, and the 3-byte binary loaded before is cleared: size 0, no decrypted
    // text, flash back to 0xFF.
    EXPECT_THROW(image.importa_prg(dir.write("bad.bcs", "07679\r\n").string()), BcsFormatError);
    EXPECT_EQ(image.dimens_file, 0);
    EXPECT_EQ(image.file_decrypt, "");
    EXPECT_EQ(image.flash()[0], 0xFF);
    // A record with every mark but the 0x0F end mark scrambles fine yet fails on import.
    const std::string noEnd = scrambleBcs(std::string("07\t\n\x0B\x0C\r\x0E\x01", 9));
    EXPECT_THROW(image.importa_prg(dir.write("noend.bcs", noEnd).string()), BcsFormatError);
    // A missing file returns false instead of throwing.
    EXPECT_FALSE(image.importa_prg((dir / "missing.bcs").string()));
}

TEST(FlashImageTipoMicro, BetweenTheFirstTabAndTheFirstLf) {
    FlashImage image;
    // A tab starts the name only when it comes before the first LF; with no tab the name starts at
    // the beginning, with no LF there is none, and 0xC8 is read as Windows-1252 È.
    struct Case {
        std::string decrypt, micro;
    } cases[] = {{"", ""}, {"07\tPIC\nS", "PIC"}, {"PIC\nS", "PIC"}, {"07\tPIC", ""}, {"\n\tX", ""},
                 {"07\t\xC8\n", "È"}};
    for (const auto& c : cases) {
        image.file_decrypt = c.decrypt;
        EXPECT_EQ(image.TipoMicro(), c.micro) << c.decrypt;
    }
}

TEST(FlashChecksumText, FourDigitsZeroFilled) {
    EXPECT_EQ(hexUpper(0x1A, 4), "001A");
    // Each byte counts as its value plus one modulo 256, so the two 0xFF bytes add nothing: 0 + 0
    // + 1 + 0x1A = 0x1B.
    EXPECT_EQ(flashChecksum(std::vector<std::uint8_t>{0xFF, 0xFF, 0x00, 0x19}), 0x1B);
}

} // namespace
