/*
 * Tests reading Intel hex and binary files into clsHexConverter and into FlashImage.
 * clsHexConverter keeps only the range from the lowest to the highest address, fills gaps with
 * 0xFF, and reports progress and the last read error. FlashImage loads into a fixed flash buffer
 * indexed by absolute address, reports the loaded range through its events, and on a damaged file
 * shows one critical message box and clears what it loaded. hexLine builds records with
 * formatHexRecord, so only the lines meant to be broken carry bad checksums.
 */
#include "image/flash_image.h"
#include "image/hex_converter.h"
#include "image/intel_hex.h"
#include "platform/recording_message_box.h"

#include "image_fixture.h"

#include <gtest/gtest.h>

using namespace tessaro::image;
using imagetest::ConverterTest;
using namespace std::literals;

namespace {

std::string hexLine(int type, unsigned address, std::string_view data) {
    return formatHexRecord(static_cast<std::uint8_t>(type), static_cast<std::uint16_t>(address), data);
}
const std::string kEnd = ":00000001FF\r\n";

TEST_F(ConverterTest, ReadHexFillsGapsAndKeepsExactRange) {
    // Starts at 0x8000: no zeros before it; a 0x20-byte gap becomes 0xFF.
    const auto file = dir.write("fw.hex", hexLine(0, 0x8000, "\x01\x02\x03\x04"sv) + hexLine(0, 0x8024, "\x05\x06"sv) + kEnd);
    ASSERT_TRUE(hc.Read_Hex(file.string()));
    EXPECT_EQ(hc.FROM_Address, 0x8000);
    // TO_Address is the last written address, inclusive.
    EXPECT_EQ(hc.TO_Address, 0x8025);
    std::string expected = std::string("\x01\x02\x03\x04") + std::string(0x20, '\xFF') + "\x05\x06";
    EXPECT_TRUE(testkit::sameBytes(bytes(hc.Programma), expected));
    // Each byte counts as its value plus one modulo 256, so the 0xFF gap adds nothing and bytes 1
    // to 6 add 2 to 7.
    EXPECT_EQ(hc.checksum_cod_bcs, 2 + 3 + 4 + 5 + 6 + 7);
    // Progress ends with 100 and then a reset to 0.
    EXPECT_EQ(events.notified.back(), 0);
    EXPECT_EQ(events.notified[events.notified.size() - 2], 100);
}

TEST_F(ConverterTest, ReadHexAddressRecordsAndOrder) {
    // Type 04 data 08 01 gives 0x01 << 16 = 0x10000, plus 0x10; type 02 data 0x1200 times 16 gives
    // 0x12000, plus 4; a byte written twice passes when both values agree.
    struct Case {
        const char* what;
        std::string text;
        std::int32_t from, to;
        std::string image;
    } cases[] = {
        {"type 04 uses only the second byte", hexLine(4, 0, "\x08\x01"sv) + hexLine(0, 0x10, "\xAA"sv) + kEnd, 0x10010,
         0x10010, "\xAA"},
        {"type 02 segment times 16", hexLine(2, 0, "\x12\x00"sv) + hexLine(0, 0x0004, "\xBB"sv) + kEnd, 0x12004, 0x12004,
         "\xBB"},
        {"descending records land at their addresses",
         hexLine(0, 0x20, "\x03\x04"sv) + hexLine(0, 0x10, "\x01\x02"sv) + kEnd, 0x10, 0x21,
         std::string("\x01\x02") + std::string(14, '\xFF') + "\x03\x04"},
        {"same byte twice with the same value", hexLine(0, 0, "\x01\x02"sv) + hexLine(0, 1, "\x02\x03"sv) + kEnd, 0, 2,
         "\x01\x02\x03"},
        {"LF line ends and blank lines", ":0100000055AA\n\n:00000001FF\n", 0, 0, "\x55"},
        {"records after the end record are ignored", hexLine(0, 0, "\x01"sv) + kEnd + hexLine(0, 1, "\x02"sv), 0, 0,
         "\x01"},
        {"types 03 and 05 carry no data",
         hexLine(3, 0, "\x00\x00\x00\x00"sv) + hexLine(5, 0, "\x00\x00\x00\x00"sv) + hexLine(0, 0, "\x07"sv) + kEnd, 0, 0,
         "\x07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.write("fw.hex", c.text);
        ASSERT_TRUE(hc.Read_Hex(file.string())) << hc.lastReadError();
        EXPECT_EQ(hc.FROM_Address, c.from);
        EXPECT_EQ(hc.TO_Address, c.to);
        EXPECT_TRUE(testkit::sameBytes(bytes(hc.Programma), c.image));
    }
}

TEST_F(ConverterTest, ReadHexRejectsDamagedLines) {
    // Each broken line follows a good record at 0x40; the overlap writes 0x02 and then 0x09 to
    // address 0x42.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"bad checksum", ":0100000055AB\r\n" + kEnd},
        {"line shorter than its count", ":0200000055A9\r\n" + kEnd},
        {"line longer than its count", ":0100000055AA00\r\n" + kEnd},
        {"not hexadecimal", ":01000000G5AA\r\n" + kEnd},
        {"too short", ":0000\r\n"},
        {"overlap with other data", hexLine(0, 0x41, "\x01\x02"sv) + hexLine(0, 0x42, "\x09"sv) + kEnd},
        {"address record without data", hexLine(4, 0, ""sv) + kEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.write("fw.hex", hexLine(0, 0x40, "\x11"sv) + c.text);
        EXPECT_FALSE(hc.Read_Hex(file.string()));
        EXPECT_FALSE(hc.lastReadError().empty());
        // What was read before the damage is kept.
        EXPECT_EQ(hc.FROM_Address, 0x40);
    }
    EXPECT_FALSE(hc.Read_Hex(path("missing.hex")));
    // A missing file leaves Programma empty.
    EXPECT_TRUE(hc.Programma.empty());
}

TEST_F(ConverterTest, ReadBinTakesTheWholeFile) {
    const auto file = dir.write("fw.bin", std::string("\x00\x01\xFF", 3));
    imagetest::setLocalMtime(file, {2021, 3, 4, 5, 6, 7});
    ASSERT_TRUE(hc.Read_Bin(file.string()));
    EXPECT_EQ(hc.FROM_Address, 0);
    // A binary starts at 0 and ends at its size minus one.
    EXPECT_EQ(hc.TO_Address, 2);
    EXPECT_EQ(bytes(hc.Programma), std::string("\x00\x01\xFF", 3));
    EXPECT_EQ(hc.lastModified, (DateTime{2021, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(hc.Read_Bin(path("missing.bin")));
    // A failed read resets lastModified to its default.
    EXPECT_EQ(hc.lastModified, DateTime{});
}

// ---------------------------------------------------------------- FlashImage

struct RecordedImageEvents : FlashImageEvents {
    // Keeps every progress and range callback in arrival order.
    std::vector<std::pair<int, int>> bars;
    std::vector<std::pair<std::string, std::string>> ranges;
    void AggiornaBarraFileload(std::int32_t& m, std::int32_t& v) override { bars.emplace_back(m, v); }
    void AggiornaHexFromTo(const std::string& f, const std::string& t) override { ranges.emplace_back(f, t); }
};

class FlashImageTest : public ::testing::Test {
protected:
    FlashImageTest() {
        image.setUiWait(&noWait);
        image.setEvents(&events);
        image.setMessageBox(&box);
        image.setTitle("Vespiro");
    }
    testkit::TempDir dir;
    NoUiWait noWait;
    RecordedImageEvents events;
    tessaro::platform::RecordingMessageBox box;
    FlashImage image;
};

TEST_F(FlashImageTest, HexIntoTheFlashBuffer) {
    const auto file =
        dir.write("prog_07.hex", hexLine(4, 0, "\x00\x00"sv) + hexLine(0, 0x100, "\x01\x02"sv) + hexLine(0, 0x120, "\x1A"sv) + kEnd);
    ASSERT_TRUE(image.hex_decodifica(file.string()));
    EXPECT_EQ(image.LEN_BUFFER, 0x100000);
    // The buffer holds LEN_BUFFER + 1 bytes, so index LEN_BUFFER is the last one a record may
    // write.
    ASSERT_EQ(image.flash().size(), 0x100001u);
    EXPECT_EQ(image.flash()[0xFF], 0xFF);
    EXPECT_EQ(image.flash()[0x100], 0x01);
    EXPECT_EQ(image.flash()[0x120], 0x1A);
    // dimens_file runs from address 0 to the highest address: 0x120 + 1 = 0x121.
    EXPECT_EQ(image.dimens_file, 0x121);
    // len_cod_bcs spans only the used range, 0x120 - 0x100 + 1 = 0x21, shown as eight hex digits.
    EXPECT_EQ(image.len_cod_bcs, 0x21);
    EXPECT_EQ(image.len_cod_bcs_hex_string, "00000021");
    // 0x01, 0x02 and 0x1A add 2, 3 and 0x1B and the 0xFF gap adds 0, so 0x20, shown as four
    // digits.
    EXPECT_EQ(image.checksum_cod_bcs, 2 + 3 + 0x1B);
    EXPECT_EQ(image.checksum_cod_bcs_hex_string, "0020");
    EXPECT_FALSE(image.eXtend_file);
    EXPECT_EQ(image.loadedHexPath(), file.string());
    ASSERT_EQ(events.ranges.size(), 2u);
    // The range is first reset to "0" and "0" and then set to the loaded addresses as eight hex
    // digits after 0x.
    EXPECT_EQ(events.ranges[0], std::make_pair(std::string("0"), std::string("0")));
    EXPECT_EQ(events.ranges[1], std::make_pair(std::string("0x00000100"), std::string("0x00000120")));
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(FlashImageTest, EndRecordStopsEvenWithLinesBehindIt) {
    const auto file = dir.write("a.hex", hexLine(0, 0, "\x42"sv) + ":00000001FF\r\n" + "garbage\r\n" + hexLine(0, 5, "\x01"sv));
    ASSERT_TRUE(image.hex_decodifica(file.string()));
    EXPECT_EQ(image.dimens_file, 1);
    // The record after the end record is not applied, so address 5 keeps 0xFF.
    EXPECT_EQ(image.flash()[5], 0xFF);
}

TEST_F(FlashImageTest, DamagedHexShowsOneCriticalBoxAndLoadsNothing) {
    // A checksum error has no reason text; type 04 data 00 10 puts the record at 0x100001, one
    // past the last index 0x100000.
    struct Case {
        const char* what;
        std::string text;
        std::string reason;
    } cases[] = {
        {"checksum", ":0100000055AB\r\n" + kEnd, ""},
        {"no end record", hexLine(0, 0, "\x01"sv), "Input oltre la fine del file"},
        {"beyond the buffer", hexLine(4, 0, "\x00\x10"sv) + hexLine(0, 1, "\x01"sv) + kEnd,
         "Indice non compreso nell'intervallo (0x00100001)"},
        {"overlap", hexLine(0, 0, "\x01\x02"sv) + hexLine(0, 1, "\x03"sv) + kEnd, "Dati sovrapposti all'indirizzo 0x00000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box.clear();
        const auto file = dir.write("bad.hex", c.text);
        EXPECT_FALSE(image.hex_decodifica(file.string()));
        ASSERT_EQ(box.shown().size(), 1u);
        // Fixed heading, file path and reason, separated by CRLF.
        EXPECT_EQ(box.shown()[0].text, "File Danneggiato!\r\n" + file.string() + "\r\n" + c.reason);
        EXPECT_EQ(box.shown()[0].title, "Vespiro");
        EXPECT_EQ(box.shown()[0].icon, tessaro::platform::MessageIcon::Error);
        // Every failure clears the size, checksum text and loaded path and resets the shown range.
        EXPECT_EQ(image.dimens_file, 0);
        EXPECT_EQ(image.checksum_cod_bcs_hex_string, "0000");
        EXPECT_EQ(image.loadedHexPath(), "");
        EXPECT_EQ(events.ranges.back(), std::make_pair(std::string("0"), std::string("0")));
    }
}

TEST_F(FlashImageTest, BinaryAndContainers) {
    const std::string content("\x00\x10\xFF\x7F", 4);
    // Names ending in BCSX in any case, binx or bootx mark a container; .bin and .bcs do not.
    for (const auto& [name, container] : std::vector<std::pair<std::string, bool>>{
             {"fw.bin", false}, {"fw.BCSX", true}, {"fw.binx", true}, {"fw.bootx", true}, {"fw.bcs", false}}) {
        SCOPED_TRACE(name);
        image.importa_bin(dir.write(name, content).string(), "");
        EXPECT_EQ(image.eXtend_file, container);
        EXPECT_EQ(image.dimens_file, 4);
        // Bytes 0x00, 0x10, 0xFF and 0x7F count as 1, 0x11, 0 and 0x80.
        EXPECT_EQ(image.check_flash, 1 + 0x11 + 0 + 0x80);
        // file_decrypt holds the file contents unchanged.
        EXPECT_EQ(image.file_decrypt, content);
        EXPECT_FALSE(image.bin_versione_revisione_verificati);
    }
    // A file larger than 1 MiB grows the buffer to whole 512-byte steps.
    image.importa_bin(dir.write("big.bin", std::string(0x100001, '\x01')).string(), "");
    // 0x100001 bytes round up to the next multiple of 0x200, 0x100200.
    EXPECT_EQ(image.LEN_BUFFER, 0x100200);
    EXPECT_EQ(image.flash().size(), 0x100201u);
    // The byte just past the file keeps 0xFF.
    EXPECT_EQ(image.flash()[0x100001], 0xFF);
    image.importa_bin((dir / "missing.bin").string(), "");
    // A missing file leaves nothing loaded.
    EXPECT_EQ(image.dimens_file, 0);
}

} // namespace
