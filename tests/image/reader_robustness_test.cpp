// The readers of outside files on truncated and random input: a result or a
// documented error, never a crash, an out-of-bounds access or a huge allocation.
#include "image/bcs_file.h"
#include "image/crc16.h"
#include "image/flash_image.h"
#include "image/hex_converter.h"

#include "image_fixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessaro::image;
using imagetest::ConverterTest;

namespace {

TEST_F(ConverterTest, ReadBcsxOnEveryTruncationAndOnRandomBytes) {
    // Runs of 0xFF compress well and the noise does not, so the compressed file still holds both
    // kinds of data.
    const std::string image = std::string(300, '\xFF') + imagetest::noise(300, 9);
    hc.Programma = imagetest::toVector(image);
    // TO_Address is the last index of Programma, 599 for these 600 bytes.
    hc.TO_Address = static_cast<std::int32_t>(image.size()) - 1;
    for (bool compress : {false, true}) {
        ASSERT_EQ(hc.Write_Bcsx(path("good.bcsx"), "bcsx", 128, 0, 0, 0, 0, 0, compress, "c", false), 1);
        const std::string good = testkit::readFile(dir / "good.bcsx");
        // Every cut up to 120 bytes is tried, then every 29th; n stays below the full size, so
        // each file read is a proper prefix.
        for (std::size_t n = 0; n < good.size(); n += n < 120 ? 1 : 29) {
            dir.write("cut.bcsx", good.substr(0, n));
            std::vector<std::uint8_t> back;
            clsMetaDati meta;
            const auto code = hc.Read_Bcsx(path("cut.bcsx"), back, meta);
            // Each prefix must be reported as truncated or as failing the metadata CRC, never read
            // as valid.
            ASSERT_TRUE(code == bcsx::kTruncated || code == bcsx::kMetadataCrc) << n << " " << code;
        }
    }
    std::mt19937 rng(1);
    for (int i = 0; i < 150; ++i) {
        std::string junk(rng() % 200, '\0');
        for (auto& c : junk) c = static_cast<char>(rng());
        if (i % 2 == 0 && junk.size() > 40) {
            // A plausible header so the reader gets past the metadata CRC.
            junk[0] = 0;
            junk[3] = 0;
            // Byte 4 holds 33, the same count of bytes the CRC below covers from offset 5.
            junk[4] = 33;
            junk[5 + 32] = 0; // no comment
            const auto crc = crc16(std::string_view(junk).substr(5, 33));
            // The CRC is stored high byte first in bytes 1 and 2.
            junk[1] = static_cast<char>(crc >> 8);
            junk[2] = static_cast<char>(crc);
        }
        dir.write("junk.bcsx", junk);
        std::vector<std::uint8_t> back;
        clsMetaDati meta;
        const auto code = hc.Read_Bcsx(path("junk.bcsx"), back, meta);
        // Whatever the bytes, the result code is at most 1 and the output stays within 8 times the
        // input size plus 16.
        EXPECT_LE(code, 1);
        EXPECT_LE(back.size(), 8 * junk.size() + 16);
    }
}

TEST_F(ConverterTest, ReadHexOnTruncatedAndRandomText) {
    const std::string good = ":10000000000102030405060708090A0B0C0D0E0F78\r\n:0400100010111213AA\r\n:00000001FF\r\n";
    for (std::size_t n = 0; n < good.size(); ++n) {
        const auto file = dir.write("cut.hex", good.substr(0, n));
        hc.Read_Hex(file.string()); // either outcome; must not misbehave
        // The whole file holds 16 + 4 = 20 data bytes, so no prefix may yield more.
        EXPECT_LE(hc.Programma.size(), 20u);
    }
    std::mt19937 rng(2);
    const std::string alphabet = ":0123456789ABCDEF\r\n";
    for (int i = 0; i < 200; ++i) {
        std::string junk(rng() % 300, '\0');
        for (auto& c : junk) c = alphabet[rng() % alphabet.size()];
        // Only hex digits, colons and line ends are drawn, so the junk looks like records.
        hc.Read_Hex(dir.write("junk.hex", junk).string());
    }
}

TEST(FlashImageRobustness, HexAndBcsOnRandomText) {
    testkit::TempDir dir;
    NoUiWait noWait;
    FlashImage image;
    image.setUiWait(&noWait);
    std::mt19937 rng(3);
    const std::string alphabet = ":0123456789ABCDEF\t\r\n";
    for (int i = 0; i < 100; ++i) {
        std::string junk(rng() % 300, '\0');
        for (auto& c : junk) c = alphabet[rng() % alphabet.size()];
        const auto file = dir.write("junk.txt", junk).string();
        // A failed hex decode must leave dimens_file at 0.
        if (!image.hex_decodifica(file)) {
            EXPECT_EQ(image.dimens_file, 0);
        }
        try {
            // importa_prg may succeed, fail or throw BcsFormatError; on success the decrypted data
            // must end in 0x0F, and after the exception dimens_file must be 0.
            if (image.importa_prg(file)) {
                EXPECT_EQ(image.file_decrypt.back(), '\x0F');
            }
        } catch (const BcsFormatError&) {
            EXPECT_EQ(image.dimens_file, 0);
        }
    }
}

} // namespace
