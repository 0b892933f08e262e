// clsHexConverter::Read_Bcsx (the paged container) on any file.
#include "image/hex_converter.h"
#include "image/ui_wait.h"

#include "input_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessaro::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tessaro::fuzz::writeInputFile("input.bcsx", tessaro::fuzz::asText(data, size));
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
