#pragma once
// CRC-16/MODBUS: reflected polynomial 0xA001, initial 0xFFFF, no final XOR.
// Check value 0x4B37 over "123456789". Stored high byte first in containers,
// sent low byte first on the bus.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace tessaro::image {

// CRC of data; an empty range gives 0xFFFF (the initial register).
std::uint16_t crc16(std::span<const std::uint8_t> data, std::uint16_t crc = 0xFFFF);
std::uint16_t crc16(std::string_view data, std::uint16_t crc = 0xFFFF);

// Calcola_CRC16(bytes, count, start): CRC of bytes[start .. start+count-1].
// A range outside the array throws std::out_of_range.
std::int32_t Calcola_CRC16(std::span<const std::uint8_t> bytes, std::int32_t count, std::int32_t start);
std::int32_t Calcola_CRC16(std::string_view bytes, std::int32_t count, std::int32_t start);

} // namespace tessaro::image
