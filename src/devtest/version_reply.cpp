/*
 * Extracts the version reply's fields from the raw frame: identity bytes and serial for every
 * kind, then either the central unit's firmware text or, for other kinds, numeric firmware
 * version, firmware date and two graphics versions. Each field is read independently through
 * replyDataByte or textAt, which give nothing when the reply is short or not hexadecimal, so a
 * truncated reply still fills what it covers.
 */
#include "devtest/version_reply.h"

#include "devtest/value_codecs.h"

#include <optional>

namespace tessaro::devtest {

namespace {

// 1-based character positions in the reply.
constexpr std::size_t kSerialPos = 20;
constexpr std::size_t kSerialLength = 20;
constexpr std::size_t kCentraleFirmwarePos = 10;
constexpr std::size_t kCentraleFirmwareLength = 10;
constexpr std::size_t kGraphicsPos = 40;
constexpr std::size_t kGraphicsMinReply = 44;
// Graphics bytes from this value on are characters, below it numbers.
constexpr int kGraphicsCharFrom = 30;

// The characters [pos, pos + length) when the reply holds them all.
std::optional<std::string> textAt(std::string_view reply, std::size_t pos, std::size_t length) {
    // pos is 1-based: the serial takes characters 20..39, which needs a reply of at least 39.
    if (pos - 1 + length > reply.size()) return std::nullopt;
    return std::string(reply.substr(pos - 1, length));
}

std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    // Only single digits are padded: 7 becomes "07", 123 stays "123".
    return text.size() < 2 ? "0" + text : text;
}

// A graphics version from two raw bytes; nothing when both are zero.
std::optional<std::string> graphicsVersion(unsigned char first, unsigned char second) {
    if (first == 0 && second == 0) return std::nullopt;
    // One byte at or above 30 makes both be taken as characters; otherwise each prints as a
    // decimal number, so bytes 1 and 2 give "12".
    if (first >= kGraphicsCharFrom || second >= kGraphicsCharFrom)
        return std::string{static_cast<char>(first), static_cast<char>(second)};
    return std::to_string(first) + std::to_string(second);
}

} // namespace

VersionReply decodeVersionReply(std::string_view reply, std::int32_t kind) {
    VersionReply out;
    if (const auto lsb = replyDataByte(reply, 0)) out.Lsb = *lsb;
    if (const auto msb = replyDataByte(reply, 1)) out.Msb = *msb;
    if (const auto serial = textAt(reply, kSerialPos, kSerialLength)) out.Seriale = *serial;

    // The central unit's firmware is text at characters 10..19; its date and graphics fields keep
    // their defaults.
    if (kind == DISPO_CENTRALE) {
        if (const auto fw = textAt(reply, kCentraleFirmwarePos, kCentraleFirmwareLength)) out.Versione_Firmware = *fw;
        return out;
    }

    const auto major = replyDataByte(reply, 2);
    const auto minor = replyDataByte(reply, 3);
    // Digits are joined without separator: 1 and 5 give "15", 12 and 3 give "123".
    if (major && minor) out.Versione_Firmware = std::to_string(*major) + std::to_string(*minor);
    const auto day = replyDataByte(reply, 4);
    const auto month = replyDataByte(reply, 5);
    const auto year = replyDataByte(reply, 6);
    if (day && month && year) out.Data_Firmware = twoDigits(*day) + "/" + twoDigits(*month) + "/" + twoDigits(*year);

    // Graphics bytes are raw characters 40..43, not hexadecimal pairs.
    if (reply.size() >= kGraphicsMinReply) {
        const auto g = [&](std::size_t i) { return static_cast<unsigned char>(reply[kGraphicsPos - 1 + i]); };
        if (auto v = graphicsVersion(g(0), g(1))) out.Versione_Grafica_Prevista = *v;
        if (auto v = graphicsVersion(g(2), g(3))) out.Versione_Grafica_Letta = *v;
    }
    return out;
}

} // namespace tessaro::devtest
