// clsHexConverter::Read_Hex on any file (hex_checksums.h: the first byte may have the line checksums fixed).
#include "image/hex_converter.h"
#include "image/ui_wait.h"

#include "hex_checksums.h"
#include "input_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessaro::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tessaro::fuzz::writeInputFile("input.hex", tessaro::fuzz::hexInput(data, size));
    NoUiWait noWait;
    clsHexConverter converter;
    converter.setUiWait(&noWait);
    if (converter.Read_Hex(path) && !converter.Programma.empty()) {
        // A loaded image holds exactly FROM_Address..TO_Address (a file without
        // data leaves the reset image: empty).
        const std::int64_t span = std::int64_t{converter.TO_Address} - converter.FROM_Address + 1;
        if (span != static_cast<std::int64_t>(converter.Programma.size())) std::abort();
    }
    return 0;
}
