// FlashImage::hex_decodifica (Intel HEX into the flash buffer) on any file (hex_checksums.h: the first byte may have the line checksums fixed).
#include "image/flash_image.h"
#include "image/ui_wait.h"
#include "platform/recording_message_box.h"

#include "hex_checksums.h"
#include "input_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessaro::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tessaro::fuzz::writeInputFile("input.hex", tessaro::fuzz::hexInput(data, size));
    NoUiWait noWait;
    tessaro::platform::RecordingMessageBox box; // the "File Danneggiato!" report
    FlashImage image;
    image.setUiWait(&noWait);
    image.setMessageBox(&box);
    if (image.hex_decodifica(path)) {
        // Everything loaded lies inside the flash buffer.
        if (image.flash().size() != static_cast<std::size_t>(image.LEN_BUFFER) + 1) std::abort();
        if (image.dimens_file < 1 || image.dimens_file > image.LEN_BUFFER + 1) std::abort();
    }
    return 0;
}
