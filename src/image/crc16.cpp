/*
 * Computes CRC-16/MODBUS with slicing-by-8 tables built at compile time. update folds eight bytes
 * per round through the eight tables and finishes the tail byte by byte; crc16 hands ranges to it,
 * and Calcola_CRC16 checks start and count first. Passing an earlier result as crc continues one
 * CRC across calls.
 */
#include "image/crc16.h"

#include <array>
#include <cstring>

namespace tessaro::image {
namespace {

// Slicing-by-8 tables: table[0] is the classic byte table (entry i = CRC of
// byte i); table[k][i] advances table[k-1][i] by one more zero byte, so eight
// input bytes fold into the register with eight independent look-ups.
using Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Tables makeTables() {
    Tables t{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t r = static_cast<std::uint16_t>(i);
        // One reflected shift per bit, XORing 0xA001 when the bit shifted out is 1.
        for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? static_cast<std::uint16_t>((r >> 1) ^ 0xA001) : static_cast<std::uint16_t>(r >> 1);
        t[0][i] = r;
    }
    for (unsigned i = 0; i < 256; ++i)
        for (unsigned k = 1; k < 8; ++k)
            t[k][i] = static_cast<std::uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}

constexpr Tables kTables = makeTables();
// Compile-time check of two entries of the byte table.
static_assert(kTables[0][1] == 0xC0C1 && kTables[0][255] == 0x4040);

std::uint16_t update(const std::uint8_t* p, std::size_t n, std::uint16_t crc) {
    while (n >= 8) {
        std::uint16_t c = crc;
        // Only the first two bytes meet the register, low byte with p[0] and high byte with p[1];
        // byte j goes through table 7 - j, covering the 7 - j bytes that follow it.
        crc = static_cast<std::uint16_t>(
            kTables[7][(p[0] ^ c) & 0xFF] ^ kTables[6][(p[1] ^ (c >> 8)) & 0xFF] ^
            kTables[5][p[2]] ^ kTables[4][p[3]] ^ kTables[3][p[4]] ^
            kTables[2][p[5]] ^ kTables[1][p[6]] ^ kTables[0][p[7]]);
        p += 8;
        n -= 8;
    }
    while (n-- > 0) crc = static_cast<std::uint16_t>((crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF]);
    return crc;
}

void checkRange(std::size_t size, std::int32_t count, std::int32_t start) {
    // start is checked against size before size - start is computed, so the subtraction cannot
    // wrap. Example: size 10 and start 4 allow count up to 6; 7 throws.
    if (count < 0 || start < 0 || static_cast<std::size_t>(start) > size ||
        static_cast<std::size_t>(count) > size - static_cast<std::size_t>(start))
        throw std::out_of_range("Calcola_CRC16: range outside the array");
}

} // namespace

std::uint16_t crc16(std::span<const std::uint8_t> data, std::uint16_t crc) {
    return update(data.data(), data.size(), crc);
}

std::uint16_t crc16(std::string_view data, std::uint16_t crc) {
    return update(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), crc);
}

std::int32_t Calcola_CRC16(std::span<const std::uint8_t> bytes, std::int32_t count, std::int32_t start) {
    checkRange(bytes.size(), count, start);
    return crc16(bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

std::int32_t Calcola_CRC16(std::string_view bytes, std::int32_t count, std::int32_t start) {
    checkRange(bytes.size(), count, start);
    return crc16(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

} // namespace tessaro::image
