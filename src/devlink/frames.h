#pragma once
// Frame routines of the device bus, on byte strings (one char per byte).
// Positions are 1-based, as the protocol's frame tables count them.

#include "devlink/frame_markers.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::devlink {

// Somma8: sum of the byte values of s, modulo 256.
std::uint8_t Somma8(std::string_view s);

// Codifica_Nibble: the byte as two characters, the high nibble value (0..15)
// then the low one: 0x83 -> "\x08\x03" (not ASCII digits).
std::string Codifica_Nibble(std::uint8_t value);

// Decodifica_Nibble: code of s[position] * 16 + code of s[position + 1]
// (position 1-based). -1 when the pair lies outside s.
int Decodifica_Nibble(std::string_view s, std::size_t position);

// Plain bootloader frame: BOOT_HEADER, each field byte as a nibble pair, then
// the nibble pair of Somma8 over everything before it (0x80 counted whatever
// marker set goes on the wire).
std::string bootPlainFrame(std::span<const std::uint8_t> fields);

// Impacchetta_Boot: the plain frame as sent: bootStart replaces the header,
// the character at position p = 2..n is XORed with (p - 1) AND 127, and
// bootStop follows. "" for an empty plain frame.
std::string Impacchetta_Boot(std::string_view plain, const FrameMarkers& markers);

// Spacchetta_Boot: a received frame (bootStart .. bootStop) unpacked: the
// characters at positions 2..n-1 XORed back, rebuilt as bootStart + payload
// + bootStop. A string shorter than 2 comes back unchanged.
std::string Spacchetta_Boot(std::string_view received, const FrameMarkers& markers);

// Verifica_Somma_Boot: on an unpacked reply of length n, Somma8 of positions
// 1..n-3 (its own start marker counted) equals the nibble pair at n-2, n-1.
// False for strings shorter than 3.
bool Verifica_Somma_Boot(std::string_view unpacked);

// A bootloader reply as a device sends it: the plain form bootStart + field
// nibble pairs + nibble pair of their Somma8 (the reply's own start marker
// counted), packed by Impacchetta_Boot.
std::string bootReplyFrame(std::span<const std::uint8_t> fields, const FrameMarkers& markers);

// Field byte k (0-based) of an unpacked reply: the nibble pair at positions
// 2 + 2k, 3 + 2k; nothing when outside the reply or not a nibble pair.
std::optional<std::uint8_t> bootReplyField(std::string_view unpacked, std::size_t k);

// Command frame of the application firmware: bcsStart, "E", the device kind
// as one raw byte, each of bytes as two lowercase hexadecimal digits, the
// Somma8 of all that as two lowercase hexadecimal digits, bcsStop.
std::string commandFrame(const FrameMarkers& markers, std::uint8_t deviceKind, std::span<const std::uint8_t> bytes);

// Text of hexadecimal digit pairs (either case) to bytes; nothing for an odd
// length or any other character.
std::optional<std::vector<std::uint8_t>> decodeHexPairs(std::string_view text);

// True when frame runs from bcsStart to bcsStop and its two characters before
// the stop are the lowercase hexadecimal Somma8 of everything before them.
bool commandFrameChecksumOk(std::string_view frame, const FrameMarkers& markers);

// Modbus write-register frame: address, 0x06, register and value high byte
// first, then the CRC16 of those 6 bytes low byte first.
std::string modbusWriteRegisterFrame(std::uint8_t address, std::uint16_t reg, std::uint16_t value);

// True when frame is 8 bytes, function 0x06, with a correct CRC.
bool modbusWriteRegisterFrameOk(std::string_view frame);

// The answer to a write-register frame: address, 0x06, 0x00, 0x00, 0xAA, 0x00
// and its CRC16 low byte first.
std::string modbusWriteRegisterAnswer(std::uint8_t address);

} // namespace tessaro::devlink
