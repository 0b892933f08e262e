/*
 * Encodes code points as UTF-8, checks whether bytes are well-formed UTF-8, and converts between
 * UTF-8 and Windows-1252. Both converters rely on kWindows1252Upper: windows1252ToUtf8 indexes it
 * for bytes 0x80..0x9F, and windows1252Byte searches it to go back. Bytes below 0x80 and in
 * 0xA0..0xFF map to the code point of the same value in both directions. textFileToUtf8 runs
 * isValidUtf8 over the whole text to choose between returning it as is and converting it.
 */
#include "support/text_encoding.h"

#include <array>
#include <cstdint>

namespace tessaro {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// 0x80..0x9F; the rest of the upper half equals Latin-1.
constexpr std::array<char16_t, 32> kWindows1252Upper{
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

char windows1252Byte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    // Checked before the table search, which would otherwise turn U+FFFD into the byte of the
    // first unassigned slot.
    if (cp == kReplacement) return '?';
    for (std::size_t i = 0; i < kWindows1252Upper.size(); ++i)
        if (kWindows1252Upper[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Example: U+00E9 is below 0x800, so the lead is 0xC0 | 3 = 0xC3 and the second byte is
        // 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Every continuation byte must exist; i + extra is the index of the last one.
        if (i + extra >= bytes.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Each byte at 0x80 or above becomes two or three UTF-8 bytes, so this is only a starting
    // size.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        appendUtf8(out, c >= 0x80 && c <= 0x9F ? kWindows1252Upper[c - 0x80] : c);
    }
    return out;
}

std::string utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // 99 marks a byte that cannot start a sequence: a continuation byte 0x80..0xBF, or 0xF8
        // and above.
        const std::size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2
                                : (lead & 0xF8) == 0xF0 ? 3 : 99;
        if (extra == 99 || (extra > 0 && i + extra >= utf8.size())) {
            // Stray continuation byte, invalid lead or a sequence cut by the end.
            out += '?';
            ++i;
            continue;
        }
        // 0x3F >> extra keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra
        // bytes.
        char32_t cp = extra == 0 ? lead : (lead & (0x3F >> extra));
        bool ok = true;
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok) {
            out += '?';
            // Only the lead is consumed, so the byte that broke the sequence is examined again as
            // a possible lead.
            ++i;
            continue;
        }
        out += windows1252Byte(cp);
        i += extra + 1;
    }
    return out;
}

std::string textFileToUtf8(std::string_view bytes) {
    return isValidUtf8(bytes) ? std::string(bytes) : windows1252ToUtf8(bytes);
}

} // namespace tessaro
