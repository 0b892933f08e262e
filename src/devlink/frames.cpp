/*
 * Builds and checks device-bus frames. A plain bootloader frame is a first byte, then a raw nibble
 * pair per field, then a nibble-pair 8-bit sum. Impacchetta_Boot XORs that frame by position
 * between the boot markers, and Spacchetta_Boot undoes the XOR before Verifica_Somma_Boot and
 * bootReplyField read the result. Command frames carry lowercase hex between the command markers,
 * and Modbus write-register frames end in image::crc16.
 */
#include "devlink/frames.h"

#include "image/crc16.h"

namespace tessaro::devlink {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::uint8_t kModbusWriteRegister = 0x06;

std::uint8_t byteAt(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// The XOR key of 1-based position p: 1, 2, ..., 127, 0, 1, ...
char keyed(char c, std::size_t p) { return static_cast<char>(static_cast<std::uint8_t>(c) ^ ((p - 1) & 127U)); }

// Lowercase only: 0x3C appends "3c", the spelling commandFrameChecksumOk expects.
void appendHexByte(std::string& out, std::uint8_t b) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}

// The CRC goes low byte first, then high byte.
std::string withModbusCrc(std::string frame) {
    const std::uint16_t crc = image::crc16(frame);
    frame += static_cast<char>(crc & 0xFF);
    frame += static_cast<char>(crc >> 8);
    return frame;
}

} // namespace

// Modulo 256; empty input gives 0. Example: 0x80 + 0x90 = 0x110 gives 0x10.
std::uint8_t Somma8(std::string_view s) {
    unsigned sum = 0;
    for (char c : s) sum += static_cast<std::uint8_t>(c);
    return static_cast<std::uint8_t>(sum & 0xFF);
}

// Raw values 0..15, not hex characters: 0xA7 gives bytes 0x0A, 0x07.
std::string Codifica_Nibble(std::uint8_t value) {
    return std::string{static_cast<char>(value >> 4), static_cast<char>(value & 0x0F)};
}

// Position is 1-based: s[position-1] is the high nibble and s[position] the low one; -1 when
// either lies outside s.
int Decodifica_Nibble(std::string_view s, std::size_t position) {
    if (position < 1 || position + 1 > s.size()) return -1;
    return byteAt(s, position - 1) * 16 + byteAt(s, position);
}

namespace {

// The sum includes the first byte: header 0x80 with field 0x05 gives sum 0x85, stored as 0x08,
// 0x05.
std::string plainWithSum(std::uint8_t first, std::span<const std::uint8_t> fields) {
    std::string plain(1, static_cast<char>(first));
    for (std::uint8_t f : fields) plain += Codifica_Nibble(f);
    plain += Codifica_Nibble(Somma8(plain));
    return plain;
}

} // namespace

std::string bootPlainFrame(std::span<const std::uint8_t> fields) { return plainWithSum(BOOT_HEADER, fields); }

std::string bootReplyFrame(std::span<const std::uint8_t> fields, const FrameMarkers& markers) {
    return Impacchetta_Boot(plainWithSum(markers.bootStart, fields), markers);
}

// plain[0] becomes bootStart, each later byte at 1-based position p is XORed with (p-1)&127, then
// bootStop is appended; plain 0x80,0x01,0x02 becomes bootStart,0x00,0x00,bootStop.
std::string Impacchetta_Boot(std::string_view plain, const FrameMarkers& markers) {
    if (plain.empty()) return {};
    std::string wire(1, static_cast<char>(markers.bootStart));
    for (std::size_t p = 2; p <= plain.size(); ++p) wire += keyed(plain[p - 1], p);
    wire += static_cast<char>(markers.bootStop);
    return wire;
}

// Swaps the outer bytes for this set's markers and reapplies the position XOR to the bytes
// between, undoing Impacchetta_Boot; input shorter than two bytes is returned as is.
std::string Spacchetta_Boot(std::string_view received, const FrameMarkers& markers) {
    if (received.size() < 2) return std::string(received);
    std::string unpacked(1, static_cast<char>(markers.bootStart));
    for (std::size_t p = 2; p < received.size(); ++p)
        unpacked += keyed(received[p - 1], p);
    unpacked += static_cast<char>(markers.bootStop);
    return unpacked;
}

// For 7 bytes: Somma8 of bytes 0..3 must equal byte4*16+byte5, and byte 6 is the stop marker.
bool Verifica_Somma_Boot(std::string_view unpacked) {
    const std::size_t n = unpacked.size();
    if (n < 3) return false;
    return Decodifica_Nibble(unpacked, n - 2) == Somma8(unpacked.substr(0, n - 3));
}

// Field k sits at 0-based indices 1+2k and 2+2k; nullopt when out of range or when either byte
// exceeds 0x0F.
std::optional<std::uint8_t> bootReplyField(std::string_view unpacked, std::size_t k) {
    const int value = Decodifica_Nibble(unpacked, 2 + 2 * k);
    if (value < 0 || byteAt(unpacked, 1 + 2 * k) > 0x0F || byteAt(unpacked, 2 + 2 * k) > 0x0F) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// The sum covers the start marker, 'E' and the kind as well as the hex text.
std::string commandFrame(const FrameMarkers& markers, std::uint8_t deviceKind, std::span<const std::uint8_t> bytes) {
    std::string frame{static_cast<char>(markers.bcsStart), 'E', static_cast<char>(deviceKind)};
    for (std::uint8_t b : bytes) appendHexByte(frame, b);
    appendHexByte(frame, Somma8(frame));
    frame += static_cast<char>(markers.bcsStop);
    return frame;
}

// Either case is accepted; odd length or a non-hex character gives nullopt.
std::optional<std::vector<std::uint8_t>> decodeHexPairs(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return out;
}

// The two characters before the stop must spell the sum of all earlier bytes.
bool commandFrameChecksumOk(std::string_view frame, const FrameMarkers& markers) {
    const std::size_t n = frame.size();
    if (n < 4 || byteAt(frame, 0) != markers.bcsStart || byteAt(frame, n - 1) != markers.bcsStop) return false;
    std::string expected;
    appendHexByte(expected, Somma8(frame.substr(0, n - 3)));
    return frame.substr(n - 3, 2) == expected;
}

std::string modbusWriteRegisterFrame(std::uint8_t address, std::uint16_t reg, std::uint16_t value) {
    return withModbusCrc({static_cast<char>(address), static_cast<char>(kModbusWriteRegister),
                          static_cast<char>(reg >> 8), static_cast<char>(reg & 0xFF), static_cast<char>(value >> 8),
                          static_cast<char>(value & 0xFF)});
}

// The address byte is not compared.
bool modbusWriteRegisterFrameOk(std::string_view frame) {
    return frame.size() == 8 && byteAt(frame, 1) == kModbusWriteRegister &&
           withModbusCrc(std::string(frame.substr(0, 6))) == frame;
}

std::string modbusWriteRegisterAnswer(std::uint8_t address) {
    return withModbusCrc({static_cast<char>(address), static_cast<char>(kModbusWriteRegister), '\0', '\0',
                          static_cast<char>(0xAA), '\0'});
}

} // namespace tessaro::devlink
