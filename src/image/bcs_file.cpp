/*
 * Builds, scrambles, unscrambles and parses BCS records. Writing runs buildBcsRecord then
 * scrambleBcs; reading runs unscrambleBcs, then bcsLayout to locate the program and bcsHeader to
 * recover the texts. Both directions share one key rule: the two seeds stay in clear, and before
 * each later byte the key, starting at seed0, grows by seed1 modulo 256.
 */
#include "image/bcs_file.h"

#include "support/text_encoding.h"

namespace tessaro::image {

std::string buildBcsRecord(char seed0, char seed1, const BcsHeader& header, std::span<const std::uint8_t> program) {
    std::string plain;
    plain.reserve(program.size() + 64);
    plain += seed0;
    plain += seed1;
    plain += bcs::kTipoMicro;
    // Each text is stored as Windows-1252 and bcsHeader converts it back to UTF-8.
    plain += utf8ToWindows1252(header.TipoMicro);
    plain += bcs::kTipoScheda;
    plain += utf8ToWindows1252(header.TipoScheda);
    plain += bcs::kVersioneSw;
    plain += utf8ToWindows1252(header.VersioneSw);
    plain += bcs::kData;
    plain += utf8ToWindows1252(header.Data);
    plain += bcs::kCommenti;
    plain += utf8ToWindows1252(header.Commenti);
    plain += bcs::kProgram;
    plain.append(reinterpret_cast<const char*>(program.data()), program.size());
    plain += bcs::kEndMark;
    return plain;
}

std::string scrambleBcs(std::string_view plain, const std::function<void(std::size_t)>& progress) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Input shorter than the two seeds comes back unchanged.
    if (plain.size() < 2) return std::string(plain);
    text.reserve(2 + (plain.size() - 2) * 2);
    text += plain[0];
    text += plain[1];
    auto key = static_cast<std::uint8_t>(plain[0]);
    const auto step = static_cast<std::uint8_t>(plain[1]);
    for (std::size_t i = 2; i < plain.size(); ++i) {
        // The key grows before first use: with seeds 0x10 and 0x03 byte 2 is XORed with 0x13, byte
        // 3 with 0x16, wrapping past 0xFF; each result becomes two upper-case digits.
        key = static_cast<std::uint8_t>(key + step);
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(plain[i]) ^ key);
        text += kDigits[c >> 4];
        text += kDigits[c & 0x0F];
        // i starts at 2, so progress sees plain positions 10, 20, 30 and so on.
        if (progress && i % 10 == 0) progress(i);
    }
    return text;
}

namespace {
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

std::string unscrambleBcs(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') joined += c;
    if (joined.size() < 2) throw BcsFormatError("file BCS troppo corto");
    // An even digit count after the seeds keeps joined[i + 1] inside the text.
    if ((joined.size() - 2) % 2 != 0) throw BcsFormatError("file BCS con una cifra esadecimale spaiata");
    std::string plain;
    plain.reserve(2 + (joined.size() - 2) / 2);
    plain += joined[0];
    plain += joined[1];
    auto key = static_cast<std::uint8_t>(joined[0]);
    const auto step = static_cast<std::uint8_t>(joined[1]);
    for (std::size_t i = 2; i < joined.size(); i += 2) {
        const int high = digitValue(joined[i]);
        const int low = digitValue(joined[i + 1]);
        if (high < 0 || low < 0)
            throw BcsFormatError("file BCS con caratteri non esadecimali alla posizione " + std::to_string(i + 1));
        key = static_cast<std::uint8_t>(key + step);
        plain += static_cast<char>(static_cast<std::uint8_t>(high * 16 + low) ^ key);
    }
    return plain;
}

BcsLayout bcsLayout(std::string_view plain) {
    // The two seeds must be followed by kTipoMicro at index 2.
    if (plain.size() < 3 || plain[2] != bcs::kTipoMicro) throw BcsFormatError("file BCS senza separatori");
    std::size_t at = 2;
    for (char separator : {bcs::kTipoScheda, bcs::kVersioneSw, bcs::kData, bcs::kCommenti, bcs::kProgram}) {
        // Each search starts after the previous separator, so the rest must appear in order; a
        // missing one throws.
        at = plain.find(separator, at + 1);
        if (at == std::string_view::npos) throw BcsFormatError("file BCS senza separatori");
    }
    if (plain.back() != bcs::kEndMark || plain.size() - 1 < at + 1) throw BcsFormatError("file BCS senza marca di fine");
    // An empty program passes: kProgram just before the end mark gives programStart equal to
    // programEnd.
    return {at + 1, plain.size() - 1};
}

BcsHeader bcsHeader(std::string_view plain) {
    // After this check every find below succeeds, so end is never npos.
    bcsLayout(plain); // the separators are there, in order
    BcsHeader header;
    std::string* const fields[] = {&header.TipoMicro, &header.TipoScheda, &header.VersioneSw, &header.Data,
                                   &header.Commenti};
    const char ends[] = {bcs::kTipoScheda, bcs::kVersioneSw, bcs::kData, bcs::kCommenti, bcs::kProgram};
    // Field 0 begins after kTipoMicro; each later field begins one past the separator closing the
    // previous one.
    std::size_t start = 3;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const std::size_t end = plain.find(ends[i], start);
        *fields[i] = windows1252ToUtf8(plain.substr(start, end - start));
        start = end + 1;
    }
    return header;
}

} // namespace tessaro::image
