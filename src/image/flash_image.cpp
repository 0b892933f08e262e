/*
 * Loads a firmware image into one flash buffer from Intel HEX, from a raw binary or finished
 * container, or from a scrambled BCS file, and writes a BCS file from a loaded HEX image. Each
 * loader sizes the buffer through prepareBuffer, fills it, and sets the image fields: dimens_file,
 * plus check_flash or the HEX checksum and length strings. forgetLoad and the HEX failure path put
 * these fields back to the state meaning nothing is loaded. Progress and the HEX address range go
 * to the optional events sink, texts go to the optional message box, and wait_->yield gives the
 * interface time between steps. hex_genera_bcs relies on loadedHex_ and on the buffer that a
 * successful hex_decodifica left behind.
 */
#include "image/flash_image.h"

#include "image/file_io.h"
#include "image/intel_hex.h"
#include "image/ui_wait.h"
#include "platform/message_box.h"
#include "support/text_encoding.h"

#include <algorithm>
#include <cctype>

namespace tessaro::image {

namespace {

// hex_decodifica and hex_genera_bcs show these texts in their message boxes exactly as written
// here.
constexpr char kFileDamaged[] = "File Danneggiato!";
constexpr char kFileGenerated[] = "File Generato Correttamente!";
constexpr char kHexNotLoaded[] = "File hex non caricato per generare il bcs";
constexpr char kFillAllFields[] = "Inseirire tutti i campi";
constexpr char kCannotCreate[] = "Impossibile Creare il File!";
// Descriptions the Windows runtime gave for these failures.
constexpr char kPastEndOfFile[] = "Input oltre la fine del file";
// hex_decodifica appends the offending address to this text, for example " (0x00100001)".
constexpr char kOutOfRange[] = "Indice non compreso nell'intervallo";

// Compares the text after the last dot without regard to case, so "fw.BinX" matches. A path with
// no dot does not match. "dir.v2/file" does not match either, because its tail is "v2/file".
bool isContainerExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "bcsx" || ext == "binx" || ext == "bootx";
}

} // namespace

// wait_ starts at the standard UiWait and setUiWait falls back to it on nullptr, so every later
// wait_->yield() has an object to call.
FlashImage::FlashImage() : wait_(&UiWait::standard()) {}

void FlashImage::setUiWait(UiWait* wait) { wait_ = wait != nullptr ? wait : &UiWait::standard(); }

// The sink takes both values by reference. It receives these parameter copies, so a sink that
// changes them changes nothing here.
void FlashImage::fileload(std::int32_t max, std::int32_t value) {
    if (events_ != nullptr) events_->AggiornaBarraFileload(max, value);
}

void FlashImage::hexFromTo(const std::string& from, const std::string& to) {
    if (events_ != nullptr) events_->AggiornaHexFromTo(from, to);
}

// Contents up to 1 MiB get the default size. Larger contents round up to a multiple of 512:
// 0x100001 bytes gives 0x100200. The vector has size + 1 entries, so indices 0..LEN_BUFFER are all
// valid, and every byte starts as 0xFF.
void FlashImage::prepareBuffer(std::int64_t contentLength) {
    std::int64_t size = kDefaultBufferSize;
    if (contentLength > size) size = (contentLength + kBufferStep - 1) / kBufferStep * kBufferStep;
    LEN_BUFFER = static_cast<std::int32_t>(size);
    flash_.assign(static_cast<std::size_t>(size) + 1, 0xFF);
}

// Leaves nothing that looks like a loaded image.
void FlashImage::forgetLoad() {
    // Clears the file text, the size, the checksum and the flags. prepareBuffer(0) then refills
    // the default-size buffer with 0xFF. dimens_file 0 is the "nothing loaded" marker.
    file_decrypt.clear();
    dimens_file = 0;
    check_flash = 0;
    eXtend_file = false;
    bin_versione_revisione_verificati = false;
    loadedHex_.clear();
    prepareBuffer(0);
}

// Example: "x\tPIC18\r\n..." gives "PIC18\r". With no TAB the text starts at 0. An LF before the
// first TAB gives "". The bytes are converted from Windows-1252.
std::string FlashImage::TipoMicro() const {
    if (file_decrypt.empty()) return {};
    const auto tab = file_decrypt.find('\t');
    const auto lf = file_decrypt.find('\n');
    const std::size_t start = tab == std::string::npos ? 0 : tab + 1;
    if (lf == std::string::npos || lf < start) return {};
    return windows1252ToUtf8(std::string_view(file_decrypt).substr(start, lf - start));
}

// The HEX result fields and the range shown to the user are zeroed before reading, so a failed
// load never leaves the previous file's values on screen.
bool FlashImage::hex_decodifica(const std::string& nome_file_hex) {
    checksum_cod_bcs_hex_string = "0000";
    checksum_cod_bcs = 0;
    len_cod_bcs_hex_string = "00000000";
    len_cod_bcs = 0;
    fileload(100, 0);
    hexFromTo("0", "0");
    wait_->yield();

    loadedHex_.clear();
    eXtend_file = false;
    prepareBuffer(0);

    std::string reason;
    bool ok = false;
    std::string text;
    std::uint32_t lowest = 0, highest = 0;
    bool anyData = false;
    if (readWholeFile(nome_file_hex, text, &reason)) {
        // Each address may be given only once, or again with the same value:
        // records out of order land at their own addresses.
        std::vector<std::uint8_t> written(flash_.size(), 0);
        const std::size_t fileLength = text.size();
        std::size_t read = 0, lines = 0;
        std::int32_t lastPercent = -1;
        std::uint32_t offset = 0;
        bool ended = false, failed = false;
        HexRecord record;
        forEachLine(text, [&](std::string_view line) {
            // Two terminator bytes are counted for every line, so the percentage is an estimate of
            // the bytes consumed.
            read += line.size() + 2;
            ++lines;
            if (!line.empty()) {
                if (parseHexLine(line, record) != HexLineError::None) {
                    failed = true; // a damaged line counts as a checksum error
                    return false;
                }
                // End-of-file and start-segment-address records are accepted even with a bad
                // checksum. Every other type, including unknown ones, must pass.
                const bool checked = record.type != hexrecord::kEndOfFile && record.type != hexrecord::kStartSegmentAddress;
                if (checked && !record.checksumOk) {
                    failed = true;
                    return false;
                }
                switch (record.type) {
                case hexrecord::kData:
                    for (std::size_t k = 0; k < record.count; ++k) {
                        const std::uint32_t address = offset + record.address + static_cast<std::uint32_t>(k);
                        // The buffer has LEN_BUFFER + 1 entries. At the default size, address
                        // 0x100000 is still stored and 0x100001 fails.
                        if (address > static_cast<std::uint32_t>(LEN_BUFFER)) {
                            reason = std::string(kOutOfRange) + " (0x" + hexUpper(address, 8) + ")";
                            failed = true;
                            return false;
                        }
                        // A byte repeated with the same value is accepted. Only a different value
                        // at an address already written aborts the load.
                        if (written[address] != 0 && flash_[address] != record.data[k]) {
                            reason = "Dati sovrapposti all'indirizzo 0x" + hexUpper(address, 8);
                            failed = true;
                            return false;
                        }
                        flash_[address] = record.data[k];
                        written[address] = 1;
                        // lowest and highest span every data byte, gaps included. They later give
                        // the range, the length and the checksum window.
                        if (!anyData || address < lowest) lowest = address;
                        if (!anyData || address > highest) highest = address;
                        anyData = true;
                    }
                    break;
                // The end-of-file record stops the scan, so any lines after it are never parsed.
                case hexrecord::kEndOfFile: ended = true; return false;
                case hexrecord::kExtendedSegmentAddress:
                case hexrecord::kExtendedLinearAddress:
                    if (record.count < 2) {
                        failed = true;
                        return false;
                    }
                    // Segment records give (high << 8 | low) * 16, so 10 00 gives 0x10000. Linear
                    // records give data[1] << 16, so 00 02 gives 0x20000.
                    offset = record.type == hexrecord::kExtendedSegmentAddress
                                 ? (static_cast<std::uint32_t>(record.data[0]) << 8 | record.data[1]) * 16u
                                 : static_cast<std::uint32_t>(record.data[1]) << 16;
                    break;
                default: break;
                }
            }
            // Progress is checked every tenth line and sent only when the percentage changes,
            // which limits the events and yields.
            if (lines % 10 == 0) {
                const auto percent = static_cast<std::int32_t>(static_cast<std::uint64_t>(read) * 100 / fileLength);
                if (percent != lastPercent) {
                    lastPercent = percent;
                    fileload(100, percent);
                    wait_->yield();
                }
            }
            return true;
        });
        // A file that ends without an end-of-file record gets kPastEndOfFile. A proper end with no
        // data record gets its own reason. Either one fails the load.
        if (!failed && !ended) reason = kPastEndOfFile;
        else if (!failed && !anyData) reason = "Nessun dato nel file";
        ok = !failed && ended && anyData;
    }

    // loadedHex_ was already cleared above, so hex_genera_bcs also refuses to run after this
    // failure.
    if (!ok) {
        // Nothing of a damaged file may be mistaken for a loaded program.
        dimens_file = 0;
        std::fill(flash_.begin(), flash_.end(), 0xFF);
        if (box_ != nullptr)
            box_->show(std::string(kFileDamaged) + "\r\n" + nome_file_hex + "\r\n" + reason, messageTitle(),
                       platform::MessageIcon::Error, platform::MessageButtons::Ok);
        fileload(100, 0);
        hexFromTo("0", "0");
        wait_->yield();
        return false;
    }

    // Example: data at 0x1000..0x1FFF gives dimens_file 0x2000 and len_cod_bcs 0x1000. The
    // checksum covers only 0x1000..0x1FFF.
    dimens_file = static_cast<std::int32_t>(highest) + 1;
    len_cod_bcs = static_cast<std::int32_t>(highest - lowest) + 1;
    len_cod_bcs_hex_string = hexUpper(static_cast<std::uint32_t>(len_cod_bcs), 8);
    checksum_cod_bcs = flashChecksum(std::span<const std::uint8_t>(flash_).subspan(lowest, highest - lowest + 1));
    checksum_cod_bcs_hex_string = hexUpper(static_cast<std::uint32_t>(checksum_cod_bcs), 4);
    loadedHex_ = nome_file_hex;
    fileload(100, 0);
    hexFromTo("0x" + hexUpper(lowest, 8), "0x" + hexUpper(highest, 8));
    wait_->yield();
    return true;
}

void FlashImage::importa_bin(const std::string& Nome_F_Dec, const std::string& T_Micro) {
    (void)T_Micro;
    wait_->yield();
    std::string content;
    // Beyond 2 GiB the fields cannot describe the file.
    if (!readWholeFile(Nome_F_Dec, content) || content.size() > 0x7FFFFE00u) {
        forgetLoad();
        return;
    }
    // file_decrypt keeps the whole file, so TipoMicro reads from this binary too.
    file_decrypt = std::move(content);
    dimens_file = static_cast<std::int32_t>(file_decrypt.size());
    prepareBuffer(dimens_file);
    loadedHex_.clear();
    eXtend_file = false;
    std::copy(file_decrypt.begin(), file_decrypt.end(), flash_.begin());
    // The checksum covers exactly the file's bytes and none of the 0xFF padding behind them.
    check_flash = flashChecksum(std::span<const std::uint8_t>(flash_).first(file_decrypt.size()));
    bin_versione_revisione_verificati = false;
    // The container flag comes only from the file's extension, not from its content.
    eXtend_file = isContainerExtension(Nome_F_Dec);
}

bool FlashImage::importa_prg(const std::string& Nome_F_Dec) {
    check_flash = 0;
    loadedHex_.clear();
    eXtend_file = false;
    std::string text;
    if (!readWholeFile(Nome_F_Dec, text)) {
        forgetLoad();
        return false;
    }
    std::string plain;
    BcsLayout layout;
    // file_decrypt is replaced only after both the unscrambling and the layout succeed. A
    // BcsFormatError unloads everything and is passed on to the caller.
    try {
        plain = unscrambleBcs(text);
        layout = bcsLayout(plain);
    } catch (const BcsFormatError&) {
        forgetLoad();
        throw;
    }
    file_decrypt = std::move(plain);
    dimens_file = static_cast<std::int32_t>(file_decrypt.size());
    prepareBuffer(dimens_file);
    // Only the program bytes, programStart..programEnd, go to the start of the buffer. The buffer
    // is sized for the whole text, so they always fit.
    std::copy(file_decrypt.begin() + static_cast<std::ptrdiff_t>(layout.programStart),
              file_decrypt.begin() + static_cast<std::ptrdiff_t>(layout.programEnd), flash_.begin());
    check_flash = flashChecksum(
        std::span<const std::uint8_t>(flash_).first(layout.programEnd - layout.programStart));
    // Unlike importa_bin, dimens_file ends as the unscrambled length plus one.
    dimens_file = static_cast<std::int32_t>(file_decrypt.size()) + 1;
    return true;
}

bool FlashImage::hex_genera_bcs(const std::string& TipoMicro, const std::string& TipoScheda,
                                const std::string& VersioneSw, const std::string& Data, const std::string& Commenti) {
    // message starts as the failure reason and is cleared only once the file has been written. Its
    // final content selects the box shown.
    std::string message;
    if (loadedHex_.empty()) {
        message = kHexNotLoaded;
    } else if (TipoScheda.empty() || TipoMicro.empty() || VersioneSw.empty()) {
        message = kFillAllFields;
    } else {
        message = kCannotCreate;
        // The last three characters are replaced, so "prog_07.hex" becomes "prog_07.bcs". A path
        // shorter than three characters gives "" and fails the next check.
        const std::string bcsPath = loadedHex_.size() >= 3 ? loadedHex_.substr(0, loadedHex_.size() - 3) + "bcs" : "";
        // The seeds are the two characters before ".bcs" (prog_07.bcs: 0 and 7).
        const std::string pathBytes = utf8ToWindows1252(bcsPath);
        const std::size_t length = pathBytes.size();
        // Six bytes ensure that both seed characters exist. dimens_file below the buffer size lets
        // first(dimens_file + 1) stay inside the buffer.
        if (length >= 6 && static_cast<std::size_t>(dimens_file) < flash_.size()) {
            // The buffer is not shrunk to dimens_file + 1: the download sends
            // whole pages and reads the erased bytes behind the program.
            const std::string plain = buildBcsRecord(
                pathBytes[length - 6], pathBytes[length - 5], {TipoMicro, TipoScheda, VersioneSw, Data, Commenti},
                std::span<const std::uint8_t>(flash_).first(static_cast<std::size_t>(dimens_file) + 1));
            fileload(100, 0);
            std::int32_t lastPercent = 0;
            // Scrambling reports its position, which is turned into a percentage of the plain
            // record; an event and a yield follow only when it changes.
            const std::string text = scrambleBcs(plain, [&](std::size_t pos) {
                const auto percent = static_cast<std::int32_t>(static_cast<std::uint64_t>(pos) * 100 / plain.size());
                if (percent != lastPercent) {
                    lastPercent = percent;
                    fileload(100, percent);
                    wait_->yield();
                }
            });
            // writeFileReplacing leaves any existing BCS intact if the write fails. The text is
            // followed by CRLF.
            if (writeFileReplacing(bcsPath, text + "\r\n")) message.clear();
        }
    }
    // The progress bar returns to 0 on every outcome before the box is shown.
    fileload(100, 0);
    wait_->yield();
    if (message.empty()) {
        if (box_ != nullptr)
            box_->show(kFileGenerated, messageTitle(), platform::MessageIcon::Information, platform::MessageButtons::Ok);
        return true;
    }
    if (box_ != nullptr) box_->show(message, messageTitle(), platform::MessageIcon::Warning, platform::MessageButtons::Ok);
    return false;
}

} // namespace tessaro::image
