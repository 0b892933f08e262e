#pragma once
// The BCS firmware file: a plain record (two seed bytes, the header texts
// behind the separators 0x09..0x0D, the program behind 0x0E, the end mark
// 0x0F) written as one line of text scrambled with a running key.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaro::image {

namespace bcs {
constexpr char kTipoMicro = 0x09;
constexpr char kTipoScheda = 0x0A;
constexpr char kVersioneSw = 0x0B;
constexpr char kData = 0x0C;
constexpr char kCommenti = 0x0D;
constexpr char kProgram = 0x0E;
constexpr char kEndMark = 0x0F;
} // namespace bcs

// A BCS text that cannot be unscrambled or lacks its separators or end mark.
class BcsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Header texts, UTF-8 (stored as Windows-1252).
struct BcsHeader {
    std::string TipoMicro, TipoScheda, VersioneSw, Data, Commenti;
};

// The plain record: seeds, header, program, end mark.
std::string buildBcsRecord(char seed0, char seed1, const BcsHeader& header, std::span<const std::uint8_t> program);

// Scrambled text of a plain record (without the line end). progress(pos) is
// called every 10 bytes.
std::string scrambleBcs(std::string_view plain, const std::function<void(std::size_t)>& progress = {});

// The plain record of a BCS text (its lines concatenated, CR and LF dropped).
// Throws BcsFormatError when the digits do not form whole hexadecimal pairs.
std::string unscrambleBcs(std::string_view text);

// Where the program lies in a plain record. Throws BcsFormatError when the
// separators are missing or out of order or the end mark is absent.
struct BcsLayout {
    std::size_t programStart = 0; // first program byte
    std::size_t programEnd = 0;   // one past the last byte before the end mark
};
BcsLayout bcsLayout(std::string_view plain);

// The header texts of a plain record (UTF-8). Throws BcsFormatError as bcsLayout.
BcsHeader bcsHeader(std::string_view plain);

} // namespace tessaro::image
