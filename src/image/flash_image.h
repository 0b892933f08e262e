#pragma once
// FlashImage: the firmware image that the device object clsBCS holds for the
// download — the flash buffer and the image fields — and the four ways to
// load it (Intel HEX, binary or container, BCS) plus BCS generation. clsBCS
// derives from it, so these members are clsBCS's own under the same names.

#include "image/bcs_file.h"
#include "image/flash_image_events.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaro::platform {
class MessageBox;
}

namespace tessaro::image {

class UiWait;

class FlashImage {
public:
    static constexpr std::int32_t kDefaultBufferSize = 0x100000; // 1 MiB of flash
    static constexpr std::int32_t kBufferStep = 512;            // larger files round up to this

    std::int32_t LEN_BUFFER = 0;       // highest index of the flash buffer
    std::string file_decrypt;          // loaded BCS (unscrambled) or binary file, one char per byte
    bool eXtend_file = false;          // the loaded binary is a finished container (bcsx, binx, bootx)
    std::int32_t dimens_file = 0;      // size the download uses; 0 = nothing loaded
    std::int32_t check_flash = 0;      // flash checksum of a binary or BCS import (a status-2 page reply clears it)
    bool bin_versione_revisione_verificati = false;
    std::int32_t checksum_cod_bcs = 0; // flash checksum of a HEX import
    std::string checksum_cod_bcs_hex_string = "0000";
    std::int32_t len_cod_bcs = 0;      // highest - lowest address + 1 of a HEX import
    std::string len_cod_bcs_hex_string = "00000000";

    FlashImage();
    virtual ~FlashImage() = default;

    // Receivers; nullptr for none. Not owned.
    void setEvents(FlashImageEvents* events) { events_ = events; }
    void setMessageBox(platform::MessageBox* box) { box_ = box; }
    platform::MessageBox* messageBox() const { return box_; }
    void setUiWait(UiWait* wait);
    // Title of the message boxes. clsBCS takes the process-wide title given
    // to Inizializza instead.
    void setTitle(std::string title) { title_ = std::move(title); }

    // The flash buffer, indices 0..LEN_BUFFER (empty before any load).
    const std::vector<std::uint8_t>& flash() const { return flash_; }
    std::vector<std::uint8_t>& flash() { return flash_; }
    // Path of the HEX file loaded by hex_decodifica ("" when none).
    const std::string& loadedHexPath() const { return loadedHex_; }

    // Microcontroller name of the loaded file: the text of file_decrypt between
    // its first TAB and its first LF (UTF-8); "" when there is none.
    std::string TipoMicro() const;

    // Intel HEX into the flash buffer at the records' addresses (below
    // LEN_BUFFER). On failure shows one critical "File Danneggiato!" box with
    // the path and the reason, leaves nothing loaded and returns false.
    bool hex_decodifica(const std::string& nome_file_hex);

    // A binary file or container whole into the flash buffer (growing beyond
    // 1 MiB in 512-byte steps). T_Micro is not used. A file that cannot be read
    // leaves nothing loaded (dimens_file 0).
    void importa_bin(const std::string& Nome_F_Dec, const std::string& T_Micro);

    // A BCS file into file_decrypt and the flash buffer. False when the file
    // cannot be read; throws BcsFormatError for a text that does not
    // unscramble into a whole record (nothing is left loaded).
    bool importa_prg(const std::string& Nome_F_Dec);

    // Writes the BCS file of the loaded HEX file next to it (extension "bcs").
    // Shows "File Generato Correttamente!" or an exclamation box with the reason.
    bool hex_genera_bcs(const std::string& TipoMicro, const std::string& TipoScheda, const std::string& VersioneSw,
                        const std::string& Data, const std::string& Commenti);

protected:
    // The title the message boxes show (default: the one given to setTitle).
    virtual std::string messageTitle() const { return title_; }

private:
    void prepareBuffer(std::int64_t contentLength);
    void forgetLoad();
    void fileload(std::int32_t max, std::int32_t value);
    void hexFromTo(const std::string& from, const std::string& to);

    FlashImageEvents* events_ = nullptr;
    platform::MessageBox* box_ = nullptr;
    UiWait* wait_;
    std::string title_;
    std::vector<std::uint8_t> flash_;
    std::string loadedHex_;
};

} // namespace tessaro::image
