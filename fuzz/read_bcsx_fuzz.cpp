// clsHexConverter::Read_Bcsx (the paged container) on any file. When the
// first input byte is odd, the harness first writes the right CRCs into
// whatever CRC fields the rest lays out, so that mutations reach the page
// table and the LZ77 pages instead of stopping at a CRC check.
#include "image/container_format.h"
#include "image/crc16.h"
#include "image/hex_converter.h"
#include "image/ui_wait.h"

#include "input_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tessaro::image;

namespace {

std::size_t word(const std::string& s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) << 8 | static_cast<std::uint8_t>(s[at + 1]);
}

void putWord(std::string& s, std::size_t at, std::uint16_t value) {
    s[at] = static_cast<char>(value >> 8);
    s[at + 1] = static_cast<char>(value & 0xFF);
}

// Writes the CRC of each block the layout declares, as far as the bytes reach.
void fixCrcs(std::string& file) {
    if (file.empty()) return;
    std::size_t at = 1 + static_cast<std::uint8_t>(file[0]); // past E and the extension
    if (at + 4 > file.size()) return;
    const std::size_t crcAt = at;
    const std::size_t length = word(file, at + 2);
    at += 4;
    if (at + length > file.size()) return;
    const std::string_view metadata = std::string_view(file).substr(at, length);
    putWord(file, crcAt, crc16(metadata));
    at += length;
    const bool compressed = !metadata.empty() && (static_cast<std::uint8_t>(metadata[0]) & container::kCompressedFlag);
    if (compressed) {
        if (metadata.size() < container::kPages + 2 || at + 2 > file.size()) return;
        const std::size_t table = 2 * word(file, at - length + container::kPages);
        if (at + 2 + table > file.size()) return;
        putWord(file, at, crc16(std::string_view(file).substr(at + 2, table)));
        at += 2 + table;
    }
    if (at + 6 > file.size()) return;
    const std::size_t dataLength = word(file, at + 4);  // the low half of the 4-byte length
    const std::size_t dataAt = at + 6;
    const std::size_t available = std::min(dataLength, file.size() - dataAt);
    putWord(file, at, crc16(std::string_view(file).substr(dataAt, available)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string file(tessaro::fuzz::asText(data + 1, size - 1));
    if (data[0] & 1) fixCrcs(file);
    const std::string path = tessaro::fuzz::writeInputFile("input.bcsx", file);

    NoUiWait noWait;
    clsHexConverter converter;
    converter.setUiWait(&noWait);
    std::vector<std::uint8_t> programma;
    clsMetaDati metadati;
    const std::int32_t result = converter.Read_Bcsx(path, programma, metadati);
    if (result < bcsx::kTruncated || result > bcsx::kOk) std::abort();
    if (result == bcsx::kOk && programma.size() != static_cast<std::size_t>(metadati.LEN_Data)) std::abort();
    return 0;
}
