#pragma once
// Byte layout of the BCSX and BOOTX containers, shared with the devices' boot
// loaders. Multi-byte integers are big-endian; CRCs are CRC-16/MODBUS stored
// high byte first.
//
// BCSX: E(1) ext(E) CRC16_Metadati(2) L(2) metadata(L)
//       [compressed: CRC of page table(2) page table(2 x Pages)]
//       CRC of data part(2) LEN_build(4) data part(LEN_build)
// BOOTX: E(1) ext(E) CRC(2) L(2) Boot_Type(2) Progressive_File(2) N(1)
//        length of each file(4 x N) files... trailer(4) = file length - 4

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessaro::image::container {

constexpr std::uint8_t kCompressedFlag = 0x80;  // bit 7 of metadata byte 0
constexpr std::uint8_t kVersionMask = 0x0F;     // bits 0..3 of metadata byte 0
constexpr std::uint8_t kMetadataVersion = 1;

// Offsets inside the version-1 metadata block.
constexpr std::size_t kFlagsAndVersion = 0;
constexpr std::size_t kBootType = 1;
constexpr std::size_t kProgressiveFile = 3;
constexpr std::size_t kMajor = 5;
constexpr std::size_t kMinor = 6;
constexpr std::size_t kRevision = 7;
constexpr std::size_t kBuildYear = 8;
constexpr std::size_t kBuildMonth = 10;
constexpr std::size_t kBuildDay = 11;
constexpr std::size_t kBuildHour = 12;
constexpr std::size_t kBuildMinute = 13;
constexpr std::size_t kFromAddress = 14;
constexpr std::size_t kToAddress = 18;
constexpr std::size_t kLenPage = 22;
constexpr std::size_t kPages = 24;
constexpr std::size_t kLenData = 26;
constexpr std::size_t kCrcData = 30;
constexpr std::size_t kCommentLength = 32;
constexpr std::size_t kMetadataFixedLength = 33;

constexpr std::size_t kMaxText = 255;     // extension, comment: one length byte
constexpr std::size_t kMaxBootxFiles = 255;
constexpr std::int64_t kMaxWord = 0xFFFF;
constexpr std::int64_t kMaxLong = 0x7FFFFFFF; // readers take 4-byte fields as 31-bit values
constexpr std::size_t kBootxTrailer = 4;

// Word_BE / Long_BE: the value's low 16 / 32 bits, high byte first.
inline void appendWord(std::string& out, std::uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}
inline void appendLong(std::string& out, std::uint32_t v) {
    out += static_cast<char>((v >> 24) & 0xFF);
    out += static_cast<char>((v >> 16) & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

} // namespace tessaro::image::container
