/*
 * Checks the framing helpers for both link protocols: the marker sets picked by the protocol
 * selector, the 8-bit sum and its nibble coding, packing and unpacking of bootloader frames, the
 * hex-text command frame and the Modbus write-register frame. Bootloader requests are built in two
 * steps, bootPlainFrame and then Impacchetta_Boot. Replies are read back with Spacchetta_Boot
 * before Verifica_Somma_Boot and bootReplyField. Each test compares against bytes worked out by
 * hand, so the expected values also serve as examples of the wire format.
 */
#include "devlink/frames.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <vector>

namespace dl = tessaro::devlink;
using testkit::fromHex;
using testkit::sameBytes;

namespace {

// Narrows each int to one byte, so literals such as 0xFF can be written without casts.
std::vector<std::uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> out;
    for (int b : list) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

TEST(Frames, MarkerSetsFollowTheProtocolSelector) {
    // Selectors 0, 2 and -1 all get the first marker set; only 1 switches to the second.
    for (std::int16_t p : {0, 2, -1}) {
        EXPECT_EQ(dl::markersFor(p).bcsStart, 0x02) << p;
        EXPECT_EQ(dl::markersFor(p).bcsStop, 0x05) << p;
        EXPECT_EQ(dl::markersFor(p).bootStart, 0x80) << p;
        EXPECT_EQ(dl::markersFor(p).bootStop, 0x81) << p;
    }
    EXPECT_EQ(dl::markersFor(1).bcsStart, 0x04);
    EXPECT_EQ(dl::markersFor(1).bcsStop, 0x07);
    EXPECT_EQ(dl::markersFor(1).bootStart, 0x82);
    EXPECT_EQ(dl::markersFor(1).bootStop, 0x83);
}

TEST(Frames, NibblesAndSum) {
    EXPECT_EQ(dl::Somma8(""), 0);
    EXPECT_EQ(dl::Somma8(fromHex("80 00 01 00 02")), 0x83);
    // Only the low byte of the sum is kept: 0xFF+0xFF+0x03 is 0x201, which gives 0x01.
    EXPECT_EQ(dl::Somma8(fromHex("FF FF 03")), 0x01);
    // Each byte becomes two bytes, high nibble first, each holding a value from 0 to 15.
    EXPECT_TRUE(sameBytes(dl::Codifica_Nibble(0x83), fromHex("08 03")));
    EXPECT_TRUE(sameBytes(dl::Codifica_Nibble(0x00), fromHex("00 00")));
    EXPECT_TRUE(sameBytes(dl::Codifica_Nibble(0xFF), fromHex("0F 0F")));
    // Position 2 decodes the pair 08 03 back to 0x83; a pair running past the end, or position 0,
    // gives -1.
    EXPECT_EQ(dl::Decodifica_Nibble(fromHex("80 08 03"), 2), 0x83);
    EXPECT_EQ(dl::Decodifica_Nibble(fromHex("80 08 03"), 3), -1);
    EXPECT_EQ(dl::Decodifica_Nibble(fromHex("80 08 03"), 0), -1);
}

// The bootloader command 1 with argument 2, on both marker sets: the
// checksum counts 0x80 even when 0x82 goes on the wire.
TEST(Frames, BootloaderCommandOneWithArgumentTwo) {
    const std::string plain = dl::bootPlainFrame(bytes({0x01, 0x02}));
    // The plain frame is the boot start marker, then each field as two nibbles, then the sum
    // 0x80+0x01+0x02 = 0x83 as 08 03.
    EXPECT_TRUE(sameBytes(plain, fromHex("80 00 01 00 02 08 03")));
    // Packing XORs each byte after the start with its index, so 00^1=01, 01^2=03, 00^3=03,
    // 02^4=06, 08^5=0D and 03^6=05, and then appends the stop marker.
    EXPECT_TRUE(sameBytes(dl::Impacchetta_Boot(plain, dl::markersFor(0)), fromHex("80 01 03 03 06 0D 05 81")));
    EXPECT_TRUE(sameBytes(dl::Impacchetta_Boot(plain, dl::markersFor(1)), fromHex("82 01 03 03 06 0D 05 83")));
}

TEST(Frames, PackingKeyWrapsAfter127) {
    std::string plain(200, '\x05');
    plain[0] = static_cast<char>(0x80);
    const std::string wire = dl::Impacchetta_Boot(plain, dl::markersFor(0));
    ASSERT_EQ(wire.size(), 201u);
    EXPECT_EQ(static_cast<std::uint8_t>(wire[127]), 0x05 ^ 127); // position 128, key 127
    EXPECT_EQ(static_cast<std::uint8_t>(wire[128]), 0x05);       // position 129, key 0
    EXPECT_EQ(static_cast<std::uint8_t>(wire[129]), 0x05 ^ 1);
    // Nibbles stay below 0x10 and keys below 0x80, so no packed byte between the markers reaches
    // 0x80, where every boot marker value lies.
    for (std::size_t i = 1; i + 1 < wire.size(); ++i) EXPECT_LT(static_cast<std::uint8_t>(wire[i]), 0x80) << i;
}

TEST(Frames, RepliesUnpackAndVerifyWithTheirOwnStartMarker) {
    for (std::int16_t p : {0, 1}) {
        const auto markers = dl::markersFor(p);
        const std::string wire = dl::bootReplyFrame(bytes({0x02, 0x01}), markers);
        const std::string unpacked = dl::Spacchetta_Boot(wire, markers);
        // Eight bytes: the start marker, two fields as four nibbles, two checksum nibbles and the
        // stop marker.
        ASSERT_EQ(unpacked.size(), 8u);
        EXPECT_EQ(static_cast<std::uint8_t>(unpacked.front()), markers.bootStart);
        EXPECT_EQ(static_cast<std::uint8_t>(unpacked.back()), markers.bootStop);
        EXPECT_TRUE(dl::Verifica_Somma_Boot(unpacked)) << p;
        EXPECT_EQ(dl::bootReplyField(unpacked, 0), 0x02);
        EXPECT_EQ(dl::bootReplyField(unpacked, 1), 0x01);
        EXPECT_EQ(dl::bootReplyField(unpacked, 2), markers.bootStart + 0x02 + 0x01) << "third pair: the checksum";
    }
    // A reply packed with one marker set fails the check under the other:
    // the start marker is part of the sum.
    const std::string wire0 = dl::bootReplyFrame(bytes({0x02, 0x01}), dl::markersFor(0));
    EXPECT_FALSE(dl::Verifica_Somma_Boot(dl::Spacchetta_Boot(wire0, dl::markersFor(1))));
}

TEST(Frames, VerificationRejectsDamage) {
    const auto markers = dl::markersFor(0);
    const std::string unpacked = dl::Spacchetta_Boot(dl::bootReplyFrame(bytes({0x01, 'A', 'B'}), markers), markers);
    ASSERT_TRUE(dl::Verifica_Somma_Boot(unpacked));
    // The loop stops before the stop marker; flipping the low bit of any other byte, the start
    // marker included, must fail the check.
    for (std::size_t i = 0; i + 1 < unpacked.size(); ++i) {
        std::string damaged = unpacked;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
        EXPECT_FALSE(dl::Verifica_Somma_Boot(damaged)) << "byte " << i;
    }
    // Empty input, and markers with no checksum between them, fail the check; a lone start marker
    // is passed back by Spacchetta_Boot unchanged.
    EXPECT_FALSE(dl::Verifica_Somma_Boot(""));
    EXPECT_FALSE(dl::Verifica_Somma_Boot(fromHex("80 81")));
    EXPECT_TRUE(sameBytes(dl::Spacchetta_Boot(fromHex("80"), markers), fromHex("80")));
}

TEST(Frames, CommandFrameCarriesLowercaseHexAndItsSum) {
    const std::string frame = dl::commandFrame(dl::markersFor(0), 'S', bytes({0x01, 0x0A, 0xFF}));
    // 02 'E' 'S' "01" "0a" "ff": sum 0x02+0x45+0x53+0x30+0x31+0x30+0x61+0x66+0x66 = 0x258 -> "58"
    EXPECT_TRUE(sameBytes(frame, std::string("\x02" "ES010aff58\x05")));
    EXPECT_TRUE(dl::commandFrameChecksumOk(frame, dl::markersFor(0)));
    // The start marker is part of the sum, so the same frame fails under the second marker set.
    EXPECT_FALSE(dl::commandFrameChecksumOk(frame, dl::markersFor(1)));
    std::string damaged = frame;
    // Index 4 is the second digit of the first field, so the payload no longer matches its sum.
    damaged[4] = '2';
    EXPECT_FALSE(dl::commandFrameChecksumOk(damaged, dl::markersFor(0)));
    const std::string frame1 = dl::commandFrame(dl::markersFor(1), 'S', bytes({0x01}));
    EXPECT_EQ(frame1.front(), '\x04');
    EXPECT_EQ(frame1.back(), '\x07');
    EXPECT_TRUE(dl::commandFrameChecksumOk(frame1, dl::markersFor(1)));
}

TEST(Frames, ModbusWriteRegisterFrameAndAnswer) {
    // Address, function 06, register and value high byte first, then the CRC low byte first.
    EXPECT_TRUE(sameBytes(dl::modbusWriteRegisterFrame(1, 0, 0), fromHex("01 06 00 00 00 00 89 CA")));
    EXPECT_TRUE(sameBytes(dl::modbusWriteRegisterFrame(0x11, 1, 3), fromHex("11 06 00 01 00 03 9A 9B")));
    EXPECT_TRUE(sameBytes(dl::modbusWriteRegisterAnswer(1), fromHex("01 06 00 00 AA 00 F7 6A")));
    EXPECT_TRUE(dl::modbusWriteRegisterFrameOk(fromHex("01 06 00 00 00 00 89 CA")));
    // Swapped CRC bytes, a function other than 06, and a frame one byte short are all rejected.
    EXPECT_FALSE(dl::modbusWriteRegisterFrameOk(fromHex("01 06 00 00 00 00 CA 89")));
    EXPECT_FALSE(dl::modbusWriteRegisterFrameOk(fromHex("01 03 00 00 00 00 89 CA")));
    EXPECT_FALSE(dl::modbusWriteRegisterFrameOk(fromHex("01 06 00 00 00 00 89")));
}

} // namespace

namespace {

TEST(Frames, HexPairsDecodeStrictly) {
    // Empty text decodes to an empty vector instead of failing, and both upper and lower case
    // digits are accepted.
    EXPECT_EQ(dl::decodeHexPairs(""), std::vector<std::uint8_t>{});
    EXPECT_EQ(dl::decodeHexPairs("0aFf10"), (std::vector<std::uint8_t>{0x0A, 0xFF, 0x10}));
    // Odd length, a non-hex digit, a leading or trailing space, and a sign are all refused.
    for (const char* bad : {"0", "0g", " 0a", "0a ", "+1"}) EXPECT_FALSE(dl::decodeHexPairs(bad)) << bad;
}

} // namespace
