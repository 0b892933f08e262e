/*
 * Tests the BCSX and BOOTX containers written and read by clsHexConverter, and its big-endian
 * helpers. BcsxTest loads a binary image with a chosen file time, writes it as a BCSX container
 * split into pages that may be compressed, and reads it back with Read_Bcsx, which returns 1 on
 * success, 0 for a missing file and a negative code for the first check that fails. Progress
 * percentages and error texts are collected by the fixture's events. layoutOf and fixCrcs locate a
 * container's parts and recompute its three CRCs, so a test can damage one field and still pass
 * the earlier checks to reach the one under test.
 */
#include "image/container_format.h"
#include "image/crc16.h"
#include "image/hex_converter.h"

#include "image_fixture.h"

#include <gtest/gtest.h>

using namespace tessaro::image;
using imagetest::ConverterTest;
using imagetest::noise;
using imagetest::toVector;

namespace {

class BcsxTest : public ConverterTest {
protected:
    // Loads bytes as a binary image (FROM_Address 0) with the given file time.
    void load(const std::string& image, DateTime time = {2019, 12, 5, 10, 42, 17}) {
        // The file time is set before reading because the build date and time in the metadata come
        // from it.
        auto file = dir.write("image.bin", image);
        imagetest::setLocalMtime(file, time);
        ASSERT_TRUE(hc.Read_Bin(file.string()));
    }
    std::int32_t write(std::int32_t page, bool compress, bool swap = false, const std::string& comment = "") {
        // The page length is followed by the fixed values 1 and 2 and by major 1, minor 2,
        // revision 3.
        return hc.Write_Bcsx(path("out.bcsx"), "bcsx", page, 1, 2, 1, 2, 3, compress, comment, swap);
    }
    std::int32_t read(std::vector<std::uint8_t>& image, clsMetaDati& meta, const char* name = "out.bcsx") {
        return hc.Read_Bcsx(path(name), image, meta);
    }
    std::string written() const { return testkit::readFile(dir / "out.bcsx"); }
};

TEST_F(BcsxTest, FourByteImageGivesTheReferenceContainer) {
    load(testkit::fromHex("01 02 03 04"));
    ASSERT_EQ(write(4, false), 1);
    // The expected bytes are the whole container for a four-byte image in one page of four.
    EXPECT_TRUE(testkit::sameBytes(written(), testkit::fromHex("04 62 63 73 78 B2 45 00 21 01 00 01 00 02 01 02 03 07 E3"
                                                               " 0C 05 0A 11 00 00 00 00 00 00 00 03 00 04 00 01 00 00"
                                                               " 00 04 2B A1 00 2B A1 00 00 00 04 01 02 03 04")));
    EXPECT_EQ(hc.LEN_resul, 52);
    EXPECT_EQ(hc.LEN_build, 4);
    EXPECT_EQ(hc.CRC16_Data, 0x2BA1);
    EXPECT_EQ(hc.metaDati().CRC16_Metadati, 0xB245);
    // Build_Hex_Minute holds the file's seconds, 17, not its minute, 42.
    EXPECT_EQ(hc.metaDati().Build_Hex_Minute, 17); // the seconds, as the devices expect
    // One uncompressed page reports 100 percent, then 0 resets the progress.
    EXPECT_EQ(events.notified, (std::vector<int>{100, 0}));
}

TEST_F(BcsxTest, PaddingAndTheTwoEndBytesSwap) {
    // Swapping moves the last two image bytes to the end of the padded image and zeroes their old
    // places; in these cases a first byte of 0x00 or a second byte of 0xFF keeps them in place.
    struct Case {
        unsigned char b1, b2;
        bool swap;
        bool moved;
    } cases[] = {{0x12, 0x34, true, true}, {0x12, 0x34, false, false}, {0x00, 0x34, true, false},
                 {0x12, 0xFF, true, false}, {0x01, 0xFE, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.b1) << " " << int(c.b2) << " swap " << c.swap);
        std::string image = noise(1000, 7);
        image[998] = static_cast<char>(c.b1);
        image[999] = static_cast<char>(c.b2);
        load(image);
        ASSERT_EQ(write(256, false, c.swap), 1);
        // 1000 bytes in 256-byte pages need 4 pages, 1024 bytes, so 24 bytes of 0xFF padding.
        EXPECT_EQ(hc.LEN_Data, 1024);
        EXPECT_EQ(hc.Pages, 4);
        std::vector<std::uint8_t> back;
        clsMetaDati meta;
        ASSERT_EQ(read(back, meta), 1);
        ASSERT_EQ(back.size(), 1024u);
        std::string expected = image + std::string(24, '\xFF');
        if (c.moved) {
            expected[998] = expected[999] = '\0';
            expected[1022] = static_cast<char>(c.b1);
            expected[1023] = static_cast<char>(c.b2);
        }
        EXPECT_TRUE(testkit::sameBytes(bytes(back), expected));
    }
}

// 512 bytes fill two pages exactly, so nothing is padded and the swap has nothing to move.
TEST_F(BcsxTest, WholePagesAreNeitherPaddedNorSwapped) {
    std::string image = noise(512, 3);
    image[510] = 0x12;
    image[511] = 0x34;
    load(image);
    ASSERT_EQ(write(256, false, true), 1);
    std::vector<std::uint8_t> back;
    clsMetaDati meta;
    ASSERT_EQ(read(back, meta), 1);
    EXPECT_TRUE(testkit::sameBytes(bytes(back), image));
}

TEST_F(BcsxTest, CompressedPagesAndRawPages) {
    // Page 0 is erased flash (compresses), page 1 noise (stays raw), then a short tail page.
    const std::string image = std::string(256, '\xFF') + noise(256, 11) + std::string(100, '\x55');
    load(image);
    ASSERT_EQ(write(256, true), 1);
    // Each entry is a page's stored length: below 256 where compression shortened it, exactly 256
    // where the page stayed raw.
    ASSERT_EQ(hc.pageLengths().size(), 3u);
    EXPECT_LT(hc.pageLengths()[0], 256);
    EXPECT_EQ(hc.pageLengths()[1], 256);
    EXPECT_LT(hc.pageLengths()[2], 256);
    EXPECT_EQ(hc.LEN_build, hc.pageLengths()[0] + hc.pageLengths()[1] + hc.pageLengths()[2]);
    // Compression reports per page, 33, 66 and 100 percent for three pages, then 0.
    EXPECT_EQ(events.notified, (std::vector<int>{33, 66, 100, 0}));
    const std::string file = written();
    EXPECT_EQ(static_cast<std::size_t>(hc.LEN_resul), file.size());
    // Offset 9 is the first metadata byte, after the length byte, the 4-character extension and
    // two words; its top bit 0x80 flags compression and the rest holds version 1.
    EXPECT_EQ(static_cast<unsigned char>(file[5 + 4 + 0]), 0x81); // compressed flag, version 1

    std::vector<std::uint8_t> back;
    clsMetaDati meta;
    ASSERT_EQ(read(back, meta), 1);
    EXPECT_TRUE(testkit::sameBytes(bytes(back), image + std::string(156, '\xFF')));
    EXPECT_EQ(meta.Pages, 3);
    EXPECT_EQ(meta.LEN_page, 256);
    EXPECT_EQ(meta.Major, 1);
    EXPECT_EQ(meta.Minor, 2);
    EXPECT_EQ(meta.Revision, 3);
    EXPECT_EQ(meta.Build_Hex_Year, 2019);
    EXPECT_EQ(meta.estensione, "bcsx");
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(BcsxTest, PagesTooShortToEncodeStayRaw) {
    // Seven bytes in 2-byte pages make 4 pages, the last padded with 0xFF; a 2-byte page is too
    // short to encode, so every page stays raw at 2 bytes.
    load("abcdefg");
    ASSERT_EQ(write(2, true), 1);
    EXPECT_EQ(hc.pageLengths(), (std::vector<std::int32_t>{2, 2, 2, 2}));
    std::vector<std::uint8_t> back;
    clsMetaDati meta;
    ASSERT_EQ(read(back, meta), 1);
    EXPECT_EQ(bytes(back), std::string("abcdefg\xFF"));
}

TEST_F(BcsxTest, TextFieldsAreWindows1252) {
    load("abcd");
    // ç becomes the single byte 0xE7, so the extension's length byte is 3, and ò and € become 0xF2
    // and 0x80 in the comment.
    ASSERT_EQ(hc.Write_Bcsx(path("out.bcsx"), "bçx", 4, 0, 0, 0, 0, 0, false, "versione però €", false), 1);
    const std::string file = written();
    EXPECT_EQ(file.substr(0, 4), std::string("\x03" "b\xE7x"));
    EXPECT_NE(file.find("per\xF2 \x80"), std::string::npos);
    std::vector<std::uint8_t> back;
    clsMetaDati meta;
    ASSERT_EQ(read(back, meta), 1);
    // Reading turns the text fields back into UTF-8.
    EXPECT_EQ(meta.estensione, "bçx");
    EXPECT_EQ(meta.Commento, "versione però €");
}

TEST_F(BcsxTest, ValuesThatDoNotFitWriteNothingAndKeepTheOldFile) {
    load("abcd");
    // An existing container shows that a refused write leaves the old file untouched.
    dir.write("out.bcsx", "old container");
    const std::string longText(256, 'x');
    // Each case puts one value outside its field: page length 0 or above 16 bits, extension or
    // comment of 256 characters, major outside 0 to 255, boot type above 16 bits.
    struct Case {
        const char* what;
        std::int32_t page, boot, major;
        std::string ext, comment;
    } cases[] = {
        {"page 0", 0, 1, 1, "bcsx", ""},          {"page over 16 bits", 65536, 1, 1, "bcsx", ""},
        {"comment 256", 4, 1, 1, "bcsx", longText}, {"extension 256", 4, 1, 1, longText, ""},
        {"major 256", 4, 1, 256, "bcsx", ""},      {"major -1", 4, 1, -1, "bcsx", ""},
        {"boot type 65536", 4, 65536, 1, "bcsx", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.notified.clear();
        EXPECT_EQ(hc.Write_Bcsx(path("out.bcsx"), c.ext, c.page, c.boot, 0, c.major, 0, 0, false, c.comment, false), -1);
        EXPECT_EQ(written(), "old container");
        // A refused write only resets the progress to 0.
        EXPECT_EQ(events.notified, (std::vector<int>{0}));
    }
    // 300-character comment, and more than 65535 pages.
    EXPECT_EQ(write(4, false, false, std::string(300, 'c')), -1);
    // 70000 bytes in 1-byte pages would need 70000 pages, more than 65535.
    load(std::string(70000, 'a'));
    EXPECT_EQ(write(1, false), -1);
    EXPECT_EQ(written(), "old container");
}

TEST_F(BcsxTest, AnEmptyImageIsNotWritten) {
    // The failed Read_Bin leaves no image, so the write returns -1 and creates no file.
    EXPECT_FALSE(hc.Read_Bin(path("missing.bin")));
    EXPECT_EQ(write(4, false), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bcsx"));
}

// Rewrites the CRCs of a container after a test changed its fields.
struct Layout {
    // Offsets of the metadata, the page table, the data CRC word and the data part.
    std::size_t meta, table, dataCrc, data;
};
Layout layoutOf(const std::string& f, bool compressed, int pages) {
    // The first byte is the extension length e; after the name come the metadata CRC word at e+1
    // and the metadata length word at e+3, both big-endian.
    const std::size_t e = static_cast<unsigned char>(f[0]);
    const std::size_t l = static_cast<unsigned char>(f[e + 3]) * 256u + static_cast<unsigned char>(f[e + 4]);
    Layout at{e + 5, e + 5 + l, 0, 0};
    // A compressed container has a table CRC word and one length word per page before the data
    // CRC; an uncompressed one has no table, so pages is ignored.
    at.dataCrc = compressed ? at.table + 2 + 2 * static_cast<std::size_t>(pages) : at.table;
    // The data CRC word is followed by a 4-byte length, so the data starts six bytes later.
    at.data = at.dataCrc + 6;
    return at;
}
void putWord(std::string& f, std::size_t at, unsigned v) {
    f[at] = static_cast<char>(v >> 8);
    f[at + 1] = static_cast<char>(v);
}
void fixCrcs(std::string& f, bool compressed, int pages) {
    const Layout at = layoutOf(f, compressed, pages);
    // The metadata CRC sits two words before the metadata.
    putWord(f, at.meta - 4, crc16(std::string_view(f).substr(at.meta, at.table - at.meta)));
    // The table CRC covers only the page lengths after it.
    if (compressed) putWord(f, at.table, crc16(std::string_view(f).substr(at.table + 2, at.dataCrc - at.table - 2)));
    // The data CRC runs from the data start to the end of the file and leaves out the 4-byte
    // length before it.
    putWord(f, at.dataCrc, crc16(std::string_view(f).substr(at.data)));
}

TEST_F(BcsxTest, EveryResultCode) {
    const std::string image = std::string(256, '\xFF') + noise(256, 5);
    load(image);
    ASSERT_EQ(write(256, true), 1);
    const std::string good = written();
    const Layout at = layoutOf(good, true, 2);
    // Stored length of the compressed page 0, used to reach page 1, the raw one, inside the data
    // part.
    const auto page0 = static_cast<std::size_t>(hc.pageLengths()[0]);
    using container::kCrcData;
    using container::kLenData;

    // Without fixCrcs a change is caught by the first CRC over it; with fixCrcs it reaches later
    // checks: -3 when the decoded image misses its recorded CRC16_Data, -5 when a page decodes to
    // the wrong length, -7 when LEN_Data exceeds the pages, -8 when the file is cut or a 4-byte
    // field has its top bit set.
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
        std::int32_t code;
        const char* errorStart;
    } cases[] = {
        {"metadata byte", [&](std::string& f) { f[at.meta + 5] ^= 1; }, -1, "CRC16_Metadati (errore) "},
        {"metadata CRC", [&](std::string& f) { f[at.meta - 3] ^= 1; }, -1, "CRC16_Metadati (errore) "},
        {"page table", [&](std::string& f) { f[at.table + 3] ^= 1; }, -6, "CRC16_Lz77 (errore) "},
        {"data byte", [&](std::string& f) { f[at.data + 1] ^= 1; }, -2, "CRC16_Dati_aes128 (errore) "},
        {"last data byte", [&](std::string& f) { f.back() ^= 1; }, -2, "CRC16_Dati_aes128 (errore) "},
        {"recorded image CRC", [&](std::string& f) { f[at.meta + kCrcData] ^= 1; fixCrcs(f, true, 2); }, -3,
         "CRC16_Data (errore) "},
        {"raw page content", [&](std::string& f) { f[at.data + page0 + 7] ^= 1; fixCrcs(f, true, 2); }, -3,
         "CRC16_Data (errore) "},
        {"compressed page decodes short",
         [&](std::string& f) {
             // A stream of one literal and the end token: 1 byte instead of 256.
             const std::string stream = testkit::fromHex("FE FF 3F 00");
             // The 4-byte stream replaces the 256 stored bytes of page 0, and its table entry
             // becomes 4.
             f.replace(at.data, page0, stream);
             putWord(f, at.table + 2, static_cast<unsigned>(stream.size()));
             // The data length must still agree, 4 for page 0 plus 256 for raw page 1; writing
             // only its low 16 bits is enough for 260.
             const std::size_t build = stream.size() + 256;
             f[at.dataCrc + 4] = static_cast<char>(build >> 8);
             f[at.dataCrc + 5] = static_cast<char>(build);
             // With the CRCs refreshed the failure comes from decoding: page 0 yields 1 byte
             // instead of 256.
             fixCrcs(f, true, 2);
         },
         -5, "Decode (errore) 0 1!=256"},
        {"LEN_Data beyond the pages", [&](std::string& f) { f[at.meta + kLenData + 2] ^= 4; fixCrcs(f, true, 2); }, -7,
         "LEN_Data (errore) "},
        {"data part past the end", [&](std::string& f) { f.resize(f.size() - 1); f[at.dataCrc + 5] ^= 0; }, -8, "File troncato"},
        {"4-byte field over 31 bits", [&](std::string& f) { f[at.meta + kLenData] = '\x80'; fixCrcs(f, true, 2); }, -8,
         "File troncato"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string f = good;
        c.change(f);
        dir.write("bad.bcsx", f);
        events.errors.clear();
        std::vector<std::uint8_t> back;
        clsMetaDati meta;
        EXPECT_EQ(read(back, meta, "bad.bcsx"), c.code);
        ASSERT_EQ(events.errors.size(), 1u);
        // rfind at position 0 checks that the error text starts with the expected words.
        EXPECT_EQ(events.errors[0].rfind(c.errorStart, 0), 0u) << events.errors[0];
    }
    std::vector<std::uint8_t> back;
    clsMetaDati meta;
    // A missing container gives 0, not a negative code.
    EXPECT_EQ(read(back, meta, "missing.bcsx"), 0);
}

TEST_F(BcsxTest, UncompressedLengthMismatchIsCode4) {
    load("abcdefgh");
    ASSERT_EQ(write(4, false), 1);
    std::string f = written();
    const Layout at = layoutOf(f, false, 2);
    // The low bytes of the 16-bit page count and of LEN_Data now describe one 4-byte page while
    // the data part still holds 8 bytes.
    f[at.meta + container::kPages + 1] = 1; // one page of 4 while the data part holds 8 bytes
    f[at.meta + container::kLenData + 3] = 4;
    fixCrcs(f, false, 1);
    dir.write("bad.bcsx", f);
    std::vector<std::uint8_t> back;
    clsMetaDati meta;
    EXPECT_EQ(read(back, meta, "bad.bcsx"), -4);
    EXPECT_EQ(events.errors.back(), "Programma.size() (errore) 8!=4");
}

TEST_F(BcsxTest, ErrorTextsCarryTheNumbers) {
    load(testkit::fromHex("01 02 03 04"));
    ASSERT_EQ(write(4, false), 1);
    std::string f = written();
    // Offset 9 is the first metadata byte for the 4-character extension, so flipping it breaks
    // only the metadata CRC.
    f[9] ^= 1; // first metadata byte
    dir.write("bad.bcsx", f);
    std::vector<std::uint8_t> back;
    clsMetaDati meta;
    ASSERT_EQ(read(back, meta, "bad.bcsx"), -1);
    // The text shows the stored CRC in decimal, 45637 being 0xB245, then the CRC computed over the
    // 33 metadata bytes, then that length.
    EXPECT_EQ(events.errors.back(),
              "CRC16_Metadati (errore) 45637!=" + std::to_string(crc16(std::string_view(f).substr(9, 33))) + ", len=33");
}

TEST_F(ConverterTest, BootxConcatenatesFilesBehindTheirLengths) {
    const auto a = dir.write("a.bin", "AAA");
    const auto b = dir.write("b.bin", "BBBBB");
    // The trailing 3 and 4 become the first two metadata words.
    auto result = hc.Write_Bootx(path("out.bootx"), {a.string(), b.string()}, "bootx", 3, 4);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);
    // Metadata: the words 3 and 4, a count byte 2, then each file's length in 4 bytes.
    const std::string meta = testkit::fromHex("00 03 00 04 02 00 00 00 03 00 00 00 05");
    // Extension length byte and name, metadata CRC and length words, metadata, the files in order,
    // then the 4-byte length of everything before it.
    std::string expected = "\x05" "bootx";
    container::appendWord(expected, crc16(meta));
    container::appendWord(expected, 13);
    expected += meta + "AAABBBBB";
    container::appendLong(expected, static_cast<std::uint32_t>(expected.size()));
    EXPECT_TRUE(testkit::sameBytes(testkit::readFile(dir / "out.bootx"), expected));
    EXPECT_EQ(hc.LEN_resul, static_cast<std::int32_t>(expected.size()));
    // CHECKSUM_resul is the file size without the closing 4-byte length.
    EXPECT_EQ(hc.CHECKSUM_resul, static_cast<std::int32_t>(expected.size() - 4));
    EXPECT_EQ(events.notified, (std::vector<int>{50, 100, 100, 0}));
}

TEST_F(ConverterTest, BootxEmptyListAndMissingFile) {
    // An empty list gives false; a missing file gives no value, reports no progress and writes no
    // file.
    EXPECT_EQ(hc.Write_Bootx(path("out.bootx"), {}, "bootx", 0, 0), std::optional<bool>(false));
    events.notified.clear();
    EXPECT_EQ(hc.Write_Bootx(path("out.bootx"), {path("missing.bin")}, "bootx", 0, 0), std::nullopt);
    EXPECT_TRUE(events.notified.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bootx"));
    const auto a = dir.write("a.bin", "A");
    // 256 files exceed the one-byte count and throw ContainerError.
    EXPECT_THROW(hc.Write_Bootx(path("out.bootx"), std::vector<std::string>(256, a.string()), "bootx", 0, 0),
                 ContainerError);
}

TEST(HexConverterHelpers, BigEndianReadersAndDumps) {
    // Toquint reads 2 or 4 characters big-endian; any other length gives 0.
    EXPECT_EQ(clsHexConverter::Toquint("\x12\x34"), 0x1234u);
    EXPECT_EQ(clsHexConverter::Toquint(std::string_view("\x12\x34\x56\x78", 4)), 0x12345678u);
    EXPECT_EQ(clsHexConverter::Toquint("abc"), 0u);
    const std::vector<std::uint8_t> b{0x7F, 0xFF, 0x00, 0x01, 0x80};
    EXPECT_EQ(clsHexConverter::Toquint16(b, 3), 0x0180);
    EXPECT_EQ(clsHexConverter::Toquint32(b, 0), 0x7FFF0001);
    // Four bytes from index 2 of a 5-byte vector would run past its end.
    EXPECT_THROW(clsHexConverter::Toquint32(b, 2), std::out_of_range);
    const std::vector<std::uint8_t> big{0x80, 0, 0, 0};
    // A top bit set exceeds the 31 bits allowed and throws overflow_error.
    EXPECT_THROW(clsHexConverter::Toquint32(big, 0), std::overflow_error);
    // Dumps are lower-case hex without separators.
    EXPECT_EQ(clsHexConverter::DebugBytesToHex(b), "7fff000180");
    EXPECT_EQ(clsHexConverter::DebugStringToHex(std::string_view("\x0A\xBC", 2)), "0abc");
}

} // namespace
