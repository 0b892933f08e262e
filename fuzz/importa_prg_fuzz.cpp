// FlashImage::importa_prg (the BCS reader) on any file, then the header texts
// the details view shows.
#include "image/bcs_file.h"
#include "image/flash_image.h"
#include "image/ui_wait.h"

#include "input_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessaro::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tessaro::fuzz::writeInputFile("input.bcs", tessaro::fuzz::asText(data, size));
    NoUiWait noWait;
    FlashImage image;
    image.setUiWait(&noWait);
    try {
        if (!image.importa_prg(path)) return 0;
    } catch (const BcsFormatError&) {
        // Documented: a text that does not unscramble into a whole record.
        if (image.dimens_file != 0) std::abort(); // nothing is left loaded
        return 0;
    }
    if (image.flash().size() != static_cast<std::size_t>(image.LEN_BUFFER) + 1) std::abort();
    (void)image.TipoMicro();
    try {
        (void)bcsHeader(image.file_decrypt);
    } catch (const BcsFormatError&) {
    }
    return 0;
}
