#pragma once
// clsHexConverter: loads a firmware image from Intel HEX or binary and packs
// it into the paged BCSX container (metadata, per-page LZ77, CRC16s), unpacks
// such a container, and concatenates files into a BOOTX container. Every
// width, byte order and CRC of the containers is read by the devices' boot
// loaders: the layout is in container_format.h.

#include "image/file_io.h"
#include "image/lz77.h"
#include "image/meta_dati.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::image {

class UiWait;

// Events of clsHexConverter, raised synchronously; override what you need.
class HexConverterEvents {
public:
    virtual ~HexConverterEvents() = default;
    // Progress of the running operation in percent; 0 is raised last.
    virtual void Notify(std::int32_t percentuale) { (void)percentuale; }
    // Why Read_Bcsx rejected a container.
    virtual void ReadBcsError(const std::string& stringa) { (void)stringa; }
};

// Read_Bcsx result codes.
namespace bcsx {
constexpr std::int32_t kOk = 1;
constexpr std::int32_t kNotFound = 0;
constexpr std::int32_t kMetadataCrc = -1;
constexpr std::int32_t kDataCrc = -2;
constexpr std::int32_t kImageCrc = -3;
constexpr std::int32_t kImageLength = -4;
constexpr std::int32_t kPageDecode = -5;
constexpr std::int32_t kPageTableCrc = -6;
constexpr std::int32_t kInconsistent = -7; // lengths that contradict each other
constexpr std::int32_t kTruncated = -8;    // shorter than it declares, or a 4-byte field >= 0x80000000
} // namespace bcsx

// Write_Bcsx result codes.
constexpr std::int32_t kWritten = 1;
constexpr std::int32_t kNotWritten = -1;

// A value of Write_Bootx that does not fit its field, or a file that cannot be
// read or written.
class ContainerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class clsHexConverter {
public:
    std::int32_t FROM_Address = 0;    // first flash address of the image
    std::int32_t TO_Address = 0;      // last flash address of the image
    std::int32_t Pages = 0;           // set by Write_Bcsx
    std::int32_t LEN_page = 0;        // set by Write_Bcsx
    std::int32_t LEN_Data = 0;        // padded image length, set by Write_Bcsx
    std::int32_t CRC16_Data = 0;      // CRC of the padded image, set by Write_Bcsx
    DateTime lastModified;            // source file's local time; 2000-01-01 00:00:00 after a reset
    std::int32_t LEN_build = 0;       // length of the data part written
    std::int32_t LEN_resul = 0;       // size of the file just written, 0 until written
    std::int32_t CHECKSUM_resul = 0;  // Write_Bootx: the trailer value
    std::int32_t checksum_cod_bcs = 0; // Read_Hex: flash checksum of Programma
    std::vector<std::uint8_t> Programma; // the image; index 0 = byte at FROM_Address

    clsHexConverter();

    // Receiver of Notify and ReadBcsError; nullptr for none. Not owned.
    void setEvents(HexConverterEvents* events) { events_ = events; }
    // How the long operations keep the UI alive (default UiWait::standard()). Not owned.
    void setUiWait(UiWait* wait);

    // Packs Programma into a BCSX container at path_file. 1 = written; -1 =
    // nothing written: no page to write, a value that does not fit its field
    // (page size 0 or beyond 16 bits, more than 65535 pages, extension or
    // comment over 255 bytes in Windows-1252, version bytes outside 0..255,
    // Boot_Type or Progressive_File outside 0..65535, negative addresses,
    // TO_Address outside Programma when the end bytes are to be swapped) or the
    // file cannot be written. An existing file is only replaced by a complete one.
    // Pages under 3 bytes are always stored raw.
    std::int32_t Write_Bcsx(const std::string& path_file, const std::string& estensione, std::int32_t LEN_page_select,
                            std::int32_t Boot_Type, std::int32_t Progressive_File, std::int32_t Major,
                            std::int32_t Minor, std::int32_t Revision, bool compress, const std::string& Commento,
                            bool swap_two_end_bytes);

    // Unpacks the container at path_file into Programma (the padded image) and
    // metadati; returns a bcsx:: code, raising ReadBcsError for every error
    // code. Never throws; never reads past the file nor allocates beyond a
    // small multiple of its size. The object's own fields are not changed.
    std::int32_t Read_Bcsx(const std::string& path_file, std::vector<std::uint8_t>& Programma,
                           clsMetaDati& metadati);

    // Concatenates the files of Elenco_Path behind a BOOTX header. true =
    // written and verified; false = empty list or verification failed; nullopt
    // = a listed file does not exist (nothing written). Throws ContainerError
    // for a value that does not fit its field or a file that cannot be read or written.
    std::optional<bool> Write_Bootx(const std::string& path_file, const std::vector<std::string>& Elenco_Path,
                                    const std::string& estensione, std::int32_t Boot_Type,
                                    std::int32_t Progressive_File);

    // Loads an Intel HEX file: Programma holds exactly FROM_Address..TO_Address,
    // gaps 0xFF. False for a missing file or a damaged line (see lastReadError);
    // Programma then holds what was read before it.
    bool Read_Hex(const std::string& path_file);

    // Loads a binary file whole (FROM_Address 0). False when it cannot be read.
    bool Read_Bin(const std::string& path_file);

    // Why the last Read_Hex or Read_Bin failed ("" after a success).
    const std::string& lastReadError() const { return lastReadError_; }
    // Metadata of the last Write_Bcsx or Write_Bootx.
    const clsMetaDati& metaDati() const { return metaDati_; }
    // Stored length of every page of the last compressed Write_Bcsx.
    const std::vector<std::int32_t>& pageLengths() const { return pageLengths_; }

    // Big-endian value of a 2- or 4-char string; 0 for any other length.
    static std::uint32_t Toquint(std::string_view s);
    // B[pos] * 256 + B[pos+1]. Throws std::out_of_range past the end.
    static std::int32_t Toquint16(std::span<const std::uint8_t> B, std::size_t pos);
    // B[pos..pos+3] big-endian. Throws std::overflow_error when B[pos] >= 0x80,
    // std::out_of_range past the end.
    static std::int32_t Toquint32(std::span<const std::uint8_t> B, std::size_t pos);

    // Each byte as two lower-case hexadecimal digits, no separators.
    static std::string DebugBytesToHex(std::span<const std::uint8_t> B);
    static std::string DebugStringToHex(std::string_view s);

private:
    void Reset_Immagine();
    void notify(std::int32_t percent);
    void readBcsError(const std::string& text);

    HexConverterEvents* events_ = nullptr;
    UiWait* wait_;
    clsLZ77 lz77_;
    clsMetaDati metaDati_;
    std::vector<std::int32_t> pageLengths_;
    std::string lastReadError_;
};

} // namespace tessaro::image
