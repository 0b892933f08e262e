/*
 * Converts firmware images into and out of the container formats. Read_Hex and Read_Bin fill
 * Programma, FROM_Address and TO_Address. Write_Bcsx pads that image to whole pages, may compress
 * each page with lz77_, and writes the extension, a CRC-checked metadata block (kept in
 * metaDati_), an optional CRC-checked page-length table and a CRC-checked data part, all in one
 * replacing write. Read_Bcsx parses the same layout back, checking every CRC and the page geometry
 * before it decodes any page. Write_Bootx joins several whole files behind a metadata block of
 * their lengths and ends the file with the running total.
 */
#include "image/hex_converter.h"

#include "image/container_format.h"
#include "image/crc16.h"
#include "image/intel_hex.h"
#include "image/ui_wait.h"
#include "support/text_encoding.h"

#include <filesystem>
#include <stdexcept>

namespace tessaro::image {

namespace fs = std::filesystem;
using namespace container;

namespace {

// Write_Bcsx, Write_Bootx and a successful Read_Hex pause this long after reporting 100 and before
// reporting 0.
constexpr int kSettleMs = 200; // the pause after a finished conversion, so the host shows 100 %

std::uint16_t crcOf(std::string_view bytes) { return crc16(bytes); }

bool fitsWord(std::int64_t v) { return v >= 0 && v <= kMaxWord; }
// The caller's value is range-checked before any narrowing cast, so Major 256 is refused rather
// than stored as 0.
bool fitsByte(std::int64_t v) { return v >= 0 && v <= 0xFF; }

// Reads the container front to back; every take checks the bytes that remain.
class Reader {
public:
    // take fails without moving when too few bytes remain, so offset() never passes the end.
    // number reads big-endian: bytes 01 02 give 0x0102.
    explicit Reader(std::string_view data) : data_(data) {}
    std::size_t offset() const { return at_; }
    std::size_t remaining() const { return data_.size() - at_; }
    bool take(std::size_t n, std::string_view& out) {
        if (n > remaining()) return false;
        out = data_.substr(at_, n);
        at_ += n;
        return true;
    }
    bool byte(std::uint32_t& v) { return number(1, v); }
    bool word(std::uint32_t& v) { return number(2, v); }
    bool dword(std::uint32_t& v) { return number(4, v); }

private:
    bool number(std::size_t n, std::uint32_t& v) {
        std::string_view s;
        if (!take(n, s)) return false;
        v = 0;
        for (unsigned char c : s) v = v << 8 | c;
        return true;
    }
    std::string_view data_;
    std::size_t at_ = 0;
};

// Big-endian read with no bounds check. Read_Bcsx calls it only after checking the block or table
// length.
std::uint32_t beAt(std::string_view block, std::size_t at, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(block[at + i]);
    return v;
}

std::string str(std::int64_t v) { return std::to_string(v); }

} // namespace

clsHexConverter::clsHexConverter() : wait_(&UiWait::standard()) {}

void clsHexConverter::setUiWait(UiWait* wait) { wait_ = wait != nullptr ? wait : &UiWait::standard(); }

// Both forwarders do nothing when no events sink is set. Read errors are then visible only through
// the returned codes.
void clsHexConverter::notify(std::int32_t percent) {
    if (events_ != nullptr) events_->Notify(percent);
}

void clsHexConverter::readBcsError(const std::string& text) {
    if (events_ != nullptr) events_->ReadBcsError(text);
}

// lastModified goes back to the default 2000-01-01 00:00:00. A reader that cannot get the file
// time keeps that value in the metadata.
void clsHexConverter::Reset_Immagine() {
    // An empty array rather than one zero byte: a reset image must not be
    // packed as a one-byte program.
    Programma.clear();
    FROM_Address = TO_Address = Pages = LEN_page = LEN_Data = CRC16_Data = 0;
    LEN_build = LEN_resul = CHECKSUM_resul = checksum_cod_bcs = 0;
    lastModified = DateTime{};
    lastReadError_.clear();
}

// ---------------------------------------------------------------- Write_Bcsx

std::int32_t clsHexConverter::Write_Bcsx(const std::string& path_file, const std::string& estensione,
                                         std::int32_t LEN_page_select, std::int32_t Boot_Type,
                                         std::int32_t Progressive_File, std::int32_t Major, std::int32_t Minor,
                                         std::int32_t Revision, bool compress, const std::string& Commento,
                                         bool swap_two_end_bytes) {
    // LEN_resul is zeroed first, so it stays 0 on every refused or failed write.
    LEN_resul = 0;
    // Lengths are measured on the Windows-1252 bytes that are actually written, not on the UTF-8
    // text.
    const std::string extBytes = utf8ToWindows1252(estensione);
    const std::string commentBytes = utf8ToWindows1252(Commento);
    const std::int64_t imageLength = static_cast<std::int64_t>(Programma.size());

    // Everything is checked before the file is touched, so a bad argument
    // never destroys an existing container.
    bool valid = LEN_page_select > 0 && LEN_page_select <= kMaxWord && extBytes.size() <= kMaxText &&
                 commentBytes.size() <= kMaxText && fitsByte(Major) && fitsByte(Minor) && fitsByte(Revision) &&
                 fitsWord(Boot_Type) && fitsWord(Progressive_File) && FROM_Address >= 0 && TO_Address >= 0;
    std::int64_t padded = 0;
    if (valid) {
        // Example: a 1000-byte image with 256-byte pages pads to 1024, which is 4 pages.
        padded = (imageLength + LEN_page_select - 1) / LEN_page_select * LEN_page_select;
        valid = padded / LEN_page_select <= kMaxWord && padded <= kMaxLong;
    }
    const bool padding = valid && padded != imageLength;
    // The swap needs padding, the option set, an image starting at address 0, and at least two
    // bytes before TO_Address.
    const bool swapping = padding && swap_two_end_bytes && FROM_Address == 0 && TO_Address >= 1;
    if (swapping && TO_Address >= imageLength) valid = false; // the end bytes lie outside the image
    // padded is 0 only for an empty Programma, such as after Reset_Immagine or an empty Read_Bin.
    // Nothing is written in that case.
    if (!valid || padded == 0) {
        notify(0);
        return kNotWritten;
    }

    // 1-3: padded work copy, geometry, CRC.
    std::string work(Programma.begin(), Programma.end());
    LEN_page = LEN_page_select;
    LEN_Data = static_cast<std::int32_t>(imageLength);
    if (padding) {
        work.resize(static_cast<std::size_t>(padded), '\xFF');
        if (swapping) {
            // Version and revision travel from the program's end to the end of
            // the last page, where the boot loader looks for them.
            const auto to = static_cast<std::size_t>(TO_Address);
            // Example: TO_Address 997 with bytes 3 and 5 at 996..997. Both become 0, and 3 and 5
            // move to 1022..1023 of the 1024-byte copy. If either byte is 0 or 255, nothing moves.
            const auto b1 = static_cast<std::uint8_t>(work[to - 1]);
            const auto b2 = static_cast<std::uint8_t>(work[to]);
            if (b1 >= 1 && b1 <= 254 && b2 >= 1 && b2 <= 254) {
                work[to - 1] = work[to] = '\0';
                work[work.size() - 2] = static_cast<char>(b1);
                work[work.size() - 1] = static_cast<char>(b2);
            }
        }
    }
    LEN_Data = static_cast<std::int32_t>(padded);
    Pages = static_cast<std::int32_t>(padded / LEN_page);
    // The CRC covers the padded and possibly swapped image. Read_Bcsx checks this same value after
    // it has rebuilt the pages.
    CRC16_Data = crcOf(work);

    // 6-7: header and metadata.
    clsMetaDati& m = metaDati_;
    m.Clear();
    m.estensione = estensione;
    std::string header;
    // The header opens with one length byte and then the extension bytes. kMaxText keeps that
    // length within one byte.
    header += static_cast<char>(extBytes.size());
    header += extBytes;
    m.Versione_metadati = kMetadataVersion;
    // The first metadata byte carries the version together with the compression flag. Read_Bcsx
    // tests the flag from the same byte.
    m.metadati += static_cast<char>(m.Versione_metadati | (compress ? kCompressedFlag : 0));
    m.Boot_Type = Boot_Type;
    appendWord(m.metadati, static_cast<std::uint32_t>(Boot_Type));
    m.Progressive_File = Progressive_File;
    appendWord(m.metadati, static_cast<std::uint32_t>(Progressive_File));
    m.Major = static_cast<std::uint8_t>(Major);
    m.Minor = static_cast<std::uint8_t>(Minor);
    m.Revision = static_cast<std::uint8_t>(Revision);
    m.metadati += static_cast<char>(m.Major);
    m.metadati += static_cast<char>(m.Minor);
    m.metadati += static_cast<char>(m.Revision);
    m.Build_Hex_Year = lastModified.year;
    m.Build_Hex_Month = lastModified.month;
    m.Build_Hex_Day = lastModified.day;
    m.Build_Hex_Hour = lastModified.hour;
    m.Build_Hex_Minute = lastModified.second; // the devices' tools store the seconds here
    appendWord(m.metadati, static_cast<std::uint32_t>(m.Build_Hex_Year));
    m.metadati += static_cast<char>(m.Build_Hex_Month);
    m.metadati += static_cast<char>(m.Build_Hex_Day);
    m.metadati += static_cast<char>(m.Build_Hex_Hour);
    m.metadati += static_cast<char>(m.Build_Hex_Minute);
    m.FROM_Address = FROM_Address;
    m.TO_Address = TO_Address;
    m.LEN_page = LEN_page;
    m.Pages = Pages;
    m.LEN_Data = LEN_Data;
    m.CRC16_Data = CRC16_Data;
    appendLong(m.metadati, static_cast<std::uint32_t>(FROM_Address));
    appendLong(m.metadati, static_cast<std::uint32_t>(TO_Address));
    appendWord(m.metadati, static_cast<std::uint32_t>(LEN_page));
    appendWord(m.metadati, static_cast<std::uint32_t>(Pages));
    appendLong(m.metadati, static_cast<std::uint32_t>(LEN_Data));
    appendWord(m.metadati, static_cast<std::uint32_t>(CRC16_Data));
    m.Commento = Commento;
    m.metadati += static_cast<char>(commentBytes.size());
    m.metadati += commentBytes;
    // The order written here is metadata CRC, metadata length, then the block. Read_Bcsx reads it
    // back in that order.
    m.CRC16_Metadati = crcOf(m.metadati);
    appendWord(header, static_cast<std::uint32_t>(m.CRC16_Metadati));
    appendWord(header, static_cast<std::uint32_t>(m.metadati.size()));
    header += m.metadati;

    // 8: pages.
    pageLengths_.clear();
    std::string dataPart;
    if (compress) {
        std::string table;
        dataPart.reserve(work.size());
        std::int32_t lastPercent = 0;
        const auto pageSize = static_cast<std::size_t>(LEN_page);
        for (std::int32_t i = 0; i < Pages; ++i) {
            const std::string_view page = std::string_view(work).substr(static_cast<std::size_t>(i) * pageSize, pageSize);
            std::string encoded;
            // Pages under 3 bytes cannot be encoded; they stay raw, as any page
            // whose stream is not shorter than the page.
            if (pageSize >= 3) {
                try {
                    encoded = lz77_.Encode(page);
                } catch (const Lz77Error&) {
                    encoded.clear();
                }
            }
            const bool raw = encoded.empty() || encoded.size() >= pageSize;
            const std::string_view kept = raw ? page : std::string_view(encoded);
            dataPart += kept;
            pageLengths_.push_back(static_cast<std::int32_t>(kept.size()));
            appendWord(table, static_cast<std::uint32_t>(kept.size()));
            // The loop reports at most (Pages - 1) * 100 / Pages. The 100 comes only after the
            // file has been written.
            const std::int32_t percent = static_cast<std::int32_t>(static_cast<std::int64_t>(i) * 100 / Pages);
            if (percent != lastPercent) {
                lastPercent = percent;
                notify(percent);
                wait_->yield();
            }
        }
        // The table CRC comes before the table, which holds two bytes per page in page order.
        appendWord(header, crcOf(table));
        header += table;
    } else {
        dataPart = std::move(work);
    }

    // 9: data part and the single write. Uncompressed, the data part is the
    // padded image, whose CRC is already known.
    LEN_build = static_cast<std::int32_t>(dataPart.size());
    // Data CRC and data length come before the data. Compressed data needs a new CRC; uncompressed
    // data is work, whose CRC is CRC16_Data.
    appendWord(header, compress ? crcOf(dataPart) : static_cast<std::uint32_t>(CRC16_Data));
    appendLong(header, static_cast<std::uint32_t>(LEN_build));
    header.reserve(header.size() + dataPart.size());
    header += dataPart;
    if (!writeFileReplacing(path_file, header)) {
        notify(0);
        return kNotWritten;
    }
    std::error_code ec;
    // LEN_resul is the size actually on disk, or 0 when the size cannot be read. The return value
    // still reports the write as done.
    const auto size = fs::file_size(path_file, ec);
    LEN_resul = ec ? 0 : static_cast<std::int32_t>(size);

    // 10.
    notify(100);
    wait_->pause(kSettleMs);
    notify(0);
    return kWritten;
}

// ---------------------------------------------------------------- Read_Bcsx

std::int32_t clsHexConverter::Read_Bcsx(const std::string& path_file, std::vector<std::uint8_t>& Programma_out,
                                        clsMetaDati& metadati) {
    std::error_code ec;
    // A missing path, a directory, or a file that cannot be read all give kNotFound, before
    // anything is parsed.
    if (!fs::is_regular_file(path_file, ec)) return bcsx::kNotFound;
    std::string file;
    if (!readWholeFile(path_file, file)) return bcsx::kNotFound;

    Reader in(file);
    // Both helpers empty Programma_out and send one error text. A truncation also reports the read
    // offset and the file length.
    const auto truncated = [&](const std::string& what) {
        Programma_out.clear();
        readBcsError("File troncato (errore) " + what + ", offset=" + str(static_cast<std::int64_t>(in.offset())) +
                     ", len=" + str(static_cast<std::int64_t>(file.size())));
        return bcsx::kTruncated;
    };
    const auto inconsistent = [&](const std::string& text) {
        Programma_out.clear();
        readBcsError(text);
        return bcsx::kInconsistent;
    };

    // 2: extension and metadata block.
    std::uint32_t extLength = 0, storedMetaCrc = 0, metaLength = 0;
    std::string_view ext, block;
    if (!in.byte(extLength) || !in.take(extLength, ext)) return truncated("estensione");
    metadati.estensione = windows1252ToUtf8(ext);
    if (!in.word(storedMetaCrc) || !in.word(metaLength) || !in.take(metaLength, block)) return truncated("metadati");
    const std::uint16_t metaCrc = crcOf(block);
    if (metaCrc != storedMetaCrc) {
        readBcsError("CRC16_Metadati (errore) " + str(storedMetaCrc) + "!=" + str(metaCrc) + ", len=" + str(metaLength));
        return bcsx::kMetadataCrc;
    }
    // The block must hold the fixed fields plus the comment whose length byte sits among them. A
    // metadata block with a valid CRC can still be refused here.
    if (block.size() < kMetadataFixedLength ||
        block.size() < kMetadataFixedLength + static_cast<unsigned char>(block[kCommentLength]))
        return truncated("metadati len=" + str(metaLength));

    // 3: fields.
    metadati.metadati = std::string(block);
    metadati.CRC16_Metadati = metaCrc;
    const auto flags = static_cast<std::uint8_t>(block[kFlagsAndVersion]);
    const bool compressed = (flags & kCompressedFlag) != 0;
    // A 4-byte field with its top bit set, such as 80 00 00 00, is refused, so the int32 casts
    // below never turn negative.
    for (std::size_t at : {kFromAddress, kToAddress, kLenData})
        if (static_cast<unsigned char>(block[at]) >= 0x80) return truncated("campo a 4 byte >= 0x80000000");
    metadati.Boot_Type = static_cast<std::int32_t>(beAt(block, kBootType, 2));
    metadati.Progressive_File = static_cast<std::int32_t>(beAt(block, kProgressiveFile, 2));
    metadati.Major = static_cast<std::uint8_t>(block[kMajor]);
    metadati.Minor = static_cast<std::uint8_t>(block[kMinor]);
    metadati.Revision = static_cast<std::uint8_t>(block[kRevision]);
    metadati.Build_Hex_Year = static_cast<std::int32_t>(beAt(block, kBuildYear, 2));
    metadati.Build_Hex_Month = static_cast<unsigned char>(block[kBuildMonth]);
    metadati.Build_Hex_Day = static_cast<unsigned char>(block[kBuildDay]);
    metadati.Build_Hex_Hour = static_cast<unsigned char>(block[kBuildHour]);
    metadati.Build_Hex_Minute = static_cast<unsigned char>(block[kBuildMinute]);
    metadati.FROM_Address = static_cast<std::int32_t>(beAt(block, kFromAddress, 4));
    metadati.TO_Address = static_cast<std::int32_t>(beAt(block, kToAddress, 4));
    metadati.LEN_page = static_cast<std::int32_t>(beAt(block, kLenPage, 2));
    metadati.Pages = static_cast<std::int32_t>(beAt(block, kPages, 2));
    metadati.LEN_Data = static_cast<std::int32_t>(beAt(block, kLenData, 4));
    metadati.CRC16_Data = static_cast<std::int32_t>(beAt(block, kCrcData, 2));
    const std::size_t commentLength = static_cast<unsigned char>(block[kCommentLength]);
    if (commentLength != 0)
        metadati.Commento = windows1252ToUtf8(block.substr(kMetadataFixedLength, commentLength));
    metadati.MetaDatiPrint();
    const auto pageSize = static_cast<std::size_t>(metadati.LEN_page);
    const auto pages = static_cast<std::size_t>(metadati.Pages);

    // 4: page-length table.
    std::vector<std::size_t> pageLengths;
    if (compressed) {
        std::uint32_t storedTableCrc = 0;
        std::string_view table;
        // The table holds two bytes per page, and Pages comes from the metadata already read.
        if (!in.word(storedTableCrc) || !in.take(2 * pages, table)) return truncated("tabella pagine");
        const std::uint16_t tableCrc = crcOf(table);
        if (tableCrc != storedTableCrc) {
            readBcsError("CRC16_Lz77 (errore) " + str(storedTableCrc) + "!=" + str(tableCrc));
            return bcsx::kPageTableCrc;
        }
        pageLengths.reserve(pages);
        for (std::size_t i = 0; i < pages; ++i) pageLengths.push_back(beAt(table, 2 * i, 2));
    }

    // 5: data part.
    std::uint32_t storedDataCrc = 0, dataLength = 0;
    std::string_view data;
    if (!in.word(storedDataCrc) || !in.dword(dataLength)) return truncated("dati");
    // This check comes before take, so a length claimed as at or above 2 GiB is reported as such
    // rather than as a short file.
    if (dataLength > static_cast<std::uint32_t>(kMaxLong)) return truncated("campo a 4 byte >= 0x80000000");
    if (!in.take(dataLength, data)) return truncated("dati len=" + str(dataLength));
    // Programma_out is filled before the CRC test, so a kDataCrc result leaves the stored bytes in
    // it.
    Programma_out.assign(data.begin(), data.end());
    const std::uint16_t dataCrc = crcOf(data);
    if (dataCrc != storedDataCrc) {
        readBcsError("CRC16_Dati_aes128 (errore) " + str(storedDataCrc) + "!=" + str(dataCrc) + ", len=" +
                     str(dataLength));
        return bcsx::kDataCrc;
    }

    // Geometry that the pages cannot satisfy is refused before anything is
    // copied or allocated from it.
    if (pageSize == 0 || pages == 0 ||
        static_cast<std::int64_t>(metadati.LEN_Data) != static_cast<std::int64_t>(pageSize) * static_cast<std::int64_t>(pages))
        return inconsistent("LEN_Data (errore) " + str(metadati.LEN_Data) + "!=" + str(metadati.Pages) + "*" +
                            str(metadati.LEN_page));

    std::int32_t result = bcsx::kOk;
    if (compressed) {
        // 6: pages.
        std::size_t sum = 0;
        // Every stored page must be 1..LEN_page bytes long, and together they must fill the data
        // part exactly, so each substr below stays in range.
        for (std::size_t i = 0; i < pages; ++i) {
            if (pageLengths[i] == 0 || pageLengths[i] > pageSize)
                return inconsistent("Pagina (errore) " + str(static_cast<std::int64_t>(i)) + " len=" +
                                    str(static_cast<std::int64_t>(pageLengths[i])) + " LEN_page=" + str(metadati.LEN_page));
            sum += pageLengths[i];
        }
        if (sum != data.size())
            return inconsistent("LEN_build (errore) " + str(static_cast<std::int64_t>(sum)) + "!=" +
                                str(static_cast<std::int64_t>(data.size())));
        // Pages are appended as they decode, so memory follows what the file
        // really holds rather than what its header claims.
        std::vector<std::uint8_t> image;
        std::size_t source = 0;
        // Decoding stops at the first page that fails. Programma_out then holds only the pages
        // decoded before it.
        for (std::size_t i = 0; i < pages && result == bcsx::kOk; ++i) {
            const std::size_t n = pageLengths[i];
            const std::string_view stored = data.substr(source, n);
            if (n >= pageSize) {
                image.insert(image.end(), stored.begin(), stored.end());
            } else {
                std::string decoded;
                std::string failure;
                try {
                    decoded = lz77_.Decode(stored, metadati.LEN_page);
                } catch (const Lz77Error& e) {
                    failure = e.what();
                }
                // A decoded page must be exactly one page long. A shorter or longer result counts
                // as a decode failure, just like an Lz77Error.
                if (!failure.empty() || decoded.size() != pageSize) {
                    result = bcsx::kPageDecode;
                    readBcsError("Decode (errore) " + str(static_cast<std::int64_t>(i)) + " " +
                                 (failure.empty() ? str(static_cast<std::int64_t>(decoded.size())) : failure) + "!=" +
                                 str(metadati.LEN_page));
                } else {
                    image.insert(image.end(), decoded.begin(), decoded.end());
                }
            }
            source += n;
        }
        Programma_out = std::move(image);
    }
    // For an uncompressed container this is where the data length is compared with LEN_Data.
    if (result == bcsx::kOk && static_cast<std::int64_t>(Programma_out.size()) != metadati.LEN_Data) {
        result = bcsx::kImageLength;
        readBcsError("Programma.size() (errore) " + str(static_cast<std::int64_t>(Programma_out.size())) + "!=" +
                     str(metadati.LEN_Data));
    }

    // 7: the image against its recorded CRC.
    if (result == bcsx::kOk) {
        const std::uint16_t imageCrc = crc16(std::span<const std::uint8_t>(Programma_out));
        if (imageCrc != metadati.CRC16_Data) {
            result = bcsx::kImageCrc;
            readBcsError("CRC16_Data (errore) " + str(metadati.CRC16_Data) + "!=" + str(imageCrc));
        }
    }
    return result;
}

// ---------------------------------------------------------------- Write_Bootx

std::optional<bool> clsHexConverter::Write_Bootx(const std::string& path_file,
                                                 const std::vector<std::string>& Elenco_Path,
                                                 const std::string& estensione, std::int32_t Boot_Type,
                                                 std::int32_t Progressive_File) {
    // An empty list returns false. A missing path returns nullopt before any argument is checked.
    // Unreadable files and out-of-range arguments throw ContainerError.
    LEN_resul = 0;
    CHECKSUM_resul = 0;
    bool result = false;
    if (!Elenco_Path.empty()) {
        for (const auto& p : Elenco_Path) {
            std::error_code ec;
            if (!fs::exists(p, ec)) return std::nullopt;
        }
        const std::string extBytes = utf8ToWindows1252(estensione);
        if (extBytes.size() > kMaxText) throw ContainerError("Write_Bootx: estensione oltre 255 byte");
        if (Elenco_Path.size() > kMaxBootxFiles) throw ContainerError("Write_Bootx: oltre 255 file");
        if (!fitsWord(Boot_Type) || !fitsWord(Progressive_File))
            throw ContainerError("Write_Bootx: Boot_Type o Progressive_File fuori da 0..65535");

        std::vector<std::string> contents;
        contents.reserve(Elenco_Path.size());
        std::int64_t payload = 0;
        // Every file is read into memory before anything is built, so a failure leaves the target
        // untouched.
        for (const auto& p : Elenco_Path) {
            std::string content, reason;
            if (!readWholeFile(p, content, &reason)) throw ContainerError("Write_Bootx: " + p + ": " + reason);
            payload += static_cast<std::int64_t>(content.size());
            contents.push_back(std::move(content));
        }

        clsMetaDati& m = metaDati_;
        m.CRC16_Metadati = 0;
        m.metadati.clear();
        m.estensione = estensione;
        m.Boot_Type = Boot_Type;
        m.Progressive_File = Progressive_File;
        std::string out;
        out += static_cast<char>(extBytes.size());
        out += extBytes;
        appendWord(m.metadati, static_cast<std::uint32_t>(Boot_Type));
        appendWord(m.metadati, static_cast<std::uint32_t>(Progressive_File));
        // The metadata holds Boot_Type, Progressive_File, a one-byte file count, then one 4-byte
        // length per file. kMaxBootxFiles keeps the count within that byte.
        m.metadati += static_cast<char>(contents.size());
        for (const auto& c : contents) appendLong(m.metadati, static_cast<std::uint32_t>(c.size()));
        m.CRC16_Metadati = crcOf(m.metadati);
        appendWord(out, static_cast<std::uint32_t>(m.CRC16_Metadati));
        appendWord(out, static_cast<std::uint32_t>(m.metadati.size()));
        out += m.metadati;
        if (static_cast<std::int64_t>(out.size()) + payload > kMaxLong)
            throw ContainerError("Write_Bootx: file oltre 2 GiB");
        std::int64_t total = static_cast<std::int64_t>(out.size());
        out.reserve(out.size() + static_cast<std::size_t>(payload) + kBootxTrailer);

        std::int32_t lastPercent = 0;
        const auto n = static_cast<std::int64_t>(contents.size());
        // Counting from 1 makes the last file report 100. With three files the reports are 33, 66
        // and 100.
        for (std::int64_t i = 1; i <= n; ++i) {
            const std::string& c = contents[static_cast<std::size_t>(i - 1)];
            out += c;
            total += static_cast<std::int64_t>(c.size());
            const auto percent = static_cast<std::int32_t>(i * 100 / n);
            if (percent != lastPercent) {
                lastPercent = percent;
                notify(percent);
                wait_->yield();
            }
        }
        // The trailer holds the length of everything before it. Example: 20 header bytes and 1000
        // payload bytes give 1020.
        appendLong(out, static_cast<std::uint32_t>(total));
        std::string reason;
        if (!writeFileReplacing(path_file, out, &reason)) throw ContainerError("Write_Bootx: " + path_file + ": " + reason);
        std::error_code ec;
        const auto size = fs::file_size(path_file, ec);
        // Success requires that the size on disk minus the trailer equals that total. Only then do
        // LEN_resul and CHECKSUM_resul get values.
        if (!ec && static_cast<std::int64_t>(size) - static_cast<std::int64_t>(kBootxTrailer) == total) {
            LEN_resul = static_cast<std::int32_t>(size);
            CHECKSUM_resul = static_cast<std::int32_t>(total);
            result = true;
        }
    }
    if (result) {
        notify(100);
        wait_->pause(kSettleMs);
    }
    notify(0);
    return result;
}

// ---------------------------------------------------------------- Read_Hex / Read_Bin

namespace {

// Builds the image from records in any order: each byte lands at its own
// address, gaps stay 0xFF, and a byte given twice with different values is
// refused.
class SparseImage {
public:
    bool empty() const { return bytes_.empty(); }
    std::uint32_t first() const { return base_; }
    // With no bytes this wraps below base_, so callers test empty() first.
    std::uint32_t last() const { return base_ + static_cast<std::uint32_t>(bytes_.size()) - 1; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

    // False when a byte of the record is already set to another value; *conflict gets its address.
    bool put(std::uint32_t address, const std::uint8_t* data, std::size_t count, std::uint32_t* conflict) {
        // An empty record returns early, so it neither sets nor moves base_.
        if (count == 0) return true;
        if (bytes_.empty()) {
            base_ = address;
        } else if (address < base_) {
            // Rare: a record below everything seen so far moves the image up.
            const std::size_t grow = base_ - address;
            bytes_.insert(bytes_.begin(), grow, 0xFF);
            set_.insert(set_.begin(), grow, 0);
            base_ = address;
        }
        const std::size_t at = address - base_;
        if (at >= bytes_.size()) {
            // The usual case, records in ascending order: append behind any gap.
            bytes_.resize(at, 0xFF);
            set_.resize(at, 0);
            bytes_.insert(bytes_.end(), data, data + count);
            set_.resize(at + count, 1);
            return true;
        }
        // A record that starts inside the image but runs past its end grows the image. The loop
        // then checks and writes every byte.
        if (at + count > bytes_.size()) {
            bytes_.resize(at + count, 0xFF);
            set_.resize(at + count, 0);
        }
        for (std::size_t i = 0; i < count; ++i) {
            // A conflict needs a byte already set to a different value. Gap bytes and repeats of
            // the same value pass.
            if (set_[at + i] != 0 && bytes_[at + i] != data[i]) {
                *conflict = address + static_cast<std::uint32_t>(i);
                return false;
            }
            bytes_[at + i] = data[i];
            set_[at + i] = 1;
        }
        return true;
    }

private:
    std::uint32_t base_ = 0;
    std::vector<std::uint8_t> bytes_;
    // set_ runs parallel to bytes_, with 1 for each byte a record supplied and 0 for each gap.
    std::vector<std::uint8_t> set_;
};

// lineNumber counts from 1 and includes blank lines, so it matches the line in the file.
std::string lineError(std::size_t lineNumber, const std::string& what) {
    return "riga " + std::to_string(lineNumber) + ": " + what;
}

} // namespace

bool clsHexConverter::Read_Hex(const std::string& path_file) {
    // The reset comes first, so a missing or unreadable file leaves an empty image and a reason in
    // lastReadError_.
    Reset_Immagine();
    std::error_code ec;
    if (!fs::is_regular_file(path_file, ec)) {
        lastReadError_ = "file non trovato";
        notify(0);
        return false;
    }
    std::string text;
    if (!readWholeFile(path_file, text, &lastReadError_)) {
        notify(0);
        return false;
    }
    // If the file time cannot be read, lastModified keeps the reset default.
    if (auto t = modifiedLocalTime(path_file)) lastModified = *t;

    const std::size_t total = text.size();
    std::size_t read = 0, lineNumber = 0;
    std::int32_t lastPercent = 0;
    std::uint32_t offset = 0;
    bool error = false;
    SparseImage image;
    HexRecord record;
    forEachLine(text, [&](std::string_view line) {
        ++lineNumber;
        // Only line text is counted, not the terminators, so the percentage is approximate.
        read += line.size();
        const auto percent = static_cast<std::int32_t>(static_cast<std::uint64_t>(read) * 100 / total);
        if (percent != lastPercent) {
            lastPercent = percent;
            notify(percent);
            wait_->yield();
        }
        if (line.empty()) return true; // blank lines carry nothing
        const HexLineError parsed = parseHexLine(line, record);
        // Here every record type must pass its checksum, end-of-file included. hex_decodifica
        // exempts some types.
        if (parsed != HexLineError::None || !record.checksumOk) {
            lastReadError_ = lineError(lineNumber, parsed == HexLineError::None ? "checksum errato" : "riga danneggiata");
            error = true;
            return false;
        }
        switch (record.type) {
        case hexrecord::kData: {
            std::uint32_t conflict = 0;
            if (!image.put(offset + record.address, record.data.data(), record.count, &conflict)) {
                lastReadError_ = lineError(lineNumber, "dati sovrapposti all'indirizzo 0x" + hexUpper(conflict, 8));
                error = true;
                return false;
            }
            return true;
        }
        // The end-of-file record stops the scan. A file that simply runs out of lines still loads
        // without error.
        case hexrecord::kEndOfFile: return false;
        case hexrecord::kExtendedSegmentAddress:
        case hexrecord::kExtendedLinearAddress:
            if (record.count < 2) {
                lastReadError_ = lineError(lineNumber, "record di indirizzo senza dati");
                error = true;
                return false;
            }
            // Only the low byte of the upper address word counts: addresses stay below 0x1000000.
            offset = record.type == hexrecord::kExtendedSegmentAddress
                         ? (static_cast<std::uint32_t>(record.data[0]) << 8 | record.data[1]) * 16u
                         : static_cast<std::uint32_t>(record.data[1]) << 16;
            return true;
        default: return true;
        }
    });

    // This also runs after an error, so Programma, FROM_Address and TO_Address keep the records
    // read before the failing line.
    if (!image.empty()) {
        FROM_Address = static_cast<std::int32_t>(image.first());
        TO_Address = static_cast<std::int32_t>(image.last());
        Programma = std::move(image.bytes());
    }
    if (!error) {
        // Only a successful read sets checksum_cod_bcs and reports 100 followed by the settle
        // pause.
        checksum_cod_bcs = flashChecksum(Programma);
        notify(100);
        wait_->pause(kSettleMs);
    }
    notify(0);
    return !error;
}

bool clsHexConverter::Read_Bin(const std::string& path_file) {
    // Unlike Read_Hex, this sends no progress events on any path.
    Reset_Immagine();
    std::error_code ec;
    if (!fs::is_regular_file(path_file, ec)) {
        lastReadError_ = "file non trovato";
        return false;
    }
    std::string content;
    if (!readWholeFile(path_file, content, &lastReadError_)) return false;
    if (static_cast<std::int64_t>(content.size()) > kMaxLong) {
        lastReadError_ = "file oltre 2 GiB";
        return false;
    }
    if (auto t = modifiedLocalTime(path_file)) lastModified = *t;
    Programma.assign(content.begin(), content.end());
    FROM_Address = 0;
    // An empty file gives TO_Address -1 and an empty Programma, which Write_Bcsx refuses.
    TO_Address = static_cast<std::int32_t>(content.size()) - 1;
    return true;
}

// ---------------------------------------------------------------- helpers

std::uint32_t clsHexConverter::Toquint(std::string_view s) {
    // Example: "\x12\x34" gives 0x1234. Any length other than 2 or 4 gives 0.
    if (s.size() != 2 && s.size() != 4) return 0;
    return beAt(s, 0, s.size());
}

std::int32_t clsHexConverter::Toquint16(std::span<const std::uint8_t> B, std::size_t pos) {
    // Throws when the two bytes do not both lie inside B. Otherwise reads big-endian, so 01 02
    // gives 258.
    if (pos + 2 > B.size()) throw std::out_of_range("Toquint16: oltre la fine");
    return B[pos] * 256 + B[pos + 1];
}

std::int32_t clsHexConverter::Toquint32(std::span<const std::uint8_t> B, std::size_t pos) {
    if (pos + 4 > B.size()) throw std::out_of_range("Toquint32: oltre la fine");
    // A top byte of 0x80 or more would make the int32 negative, so it throws instead.
    if (B[pos] >= 0x80) throw std::overflow_error("Toquint32: valore oltre 31 bit");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(B[pos]) << 24 | static_cast<std::uint32_t>(B[pos + 1]) << 16 |
                                     static_cast<std::uint32_t>(B[pos + 2]) << 8 | B[pos + 3]);
}

std::string clsHexConverter::DebugBytesToHex(std::span<const std::uint8_t> B) {
    // Writes two lowercase hex digits per byte, with no separators.
    return hexLower(std::string_view(reinterpret_cast<const char*>(B.data()), B.size()));
}

std::string clsHexConverter::DebugStringToHex(std::string_view s) { return hexLower(s); }

} // namespace tessaro::image
