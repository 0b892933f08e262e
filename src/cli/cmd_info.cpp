// tessaro info FILE [--json]: what a firmware file carries.

#include "cli/command.h"
#include "cli/image_cli.h"
#include "image/bcs_file.h"
#include "image/file_io.h"
#include "image/flash_image.h"
#include "image/hex_converter.h"
#include "image/intel_hex.h"
#include "image/ui_wait.h"
#include "platform/recording_message_box.h"

#include <iostream>

namespace {

using namespace tessaro;
using namespace tessaro::cli::imagecli;

// Checks that the file can be read, then picks a reader. Paths that look like Intel HEX go to
// infoHex; other files are tried as BCS through FlashImage::importa_prg and otherwise described by
// infoBinary. infoBinary also tries the file as a BOOTX or BCSX container. Each reader adds named
// text, number and flag entries to a shared Report, and runInfo prints it as text or JSON only
// when the reader returned kOk.
constexpr char kUsage[] =
    "Usage: tessaro info FILE [--json]\n"
    "Shows what a firmware file carries.\n"
    "  BCS:    micro type, board type, software version, date, comment, program length, flash checksum\n"
    "  HEX:    address range, len_cod_bcs, checksum_cod_bcs, dimens_file\n"
    "  binary: length, flash checksum, whether it is a container; for a BCSX container\n"
    "          also its metadata and the Read_Bcsx result\n";

// Reads the file twice: clsHexConverter supplies the address range, then FlashImage supplies code
// length, checksum and file size. If the second read fails, the addresses are already in the
// report but nothing is printed.
int infoHex(const std::string& path, Report& report) {
    image::NoUiWait noWait;
    platform::RecordingMessageBox box;
    image::clsHexConverter hc;
    hc.setUiWait(&noWait);
    image::FlashImage flash;
    flash.setUiWait(&noWait);
    flash.setMessageBox(&box);
    if (!hc.Read_Hex(path)) {
        std::cerr << "File Danneggiato!\n" << path << '\n' << hc.lastReadError() << '\n';
        return cli::kFailed;
    }
    report.text("format", "hex");
    report.number("FROM_Address", hc.FROM_Address);
    report.number("TO_Address", hc.TO_Address);
    if (!flash.hex_decodifica(path)) {
        // Readable, but not into the 1 MiB flash buffer of a download.
        printShown(box);
        return cli::kFailed;
    }
    report.number("len_cod_bcs", flash.len_cod_bcs);
    report.text("len_cod_bcs_hex_string", flash.len_cod_bcs_hex_string);
    report.number("checksum_cod_bcs", flash.checksum_cod_bcs);
    report.text("checksum_cod_bcs_hex_string", flash.checksum_cod_bcs_hex_string);
    report.number("dimens_file", flash.dimens_file);
    return cli::kOk;
}

int infoBcs(image::FlashImage& flash, Report& report) {
    // Expects flash to be loaded by importa_prg already; the header and layout are both taken from
    // the decrypted text.
    const image::BcsLayout layout = image::bcsLayout(flash.file_decrypt);
    const image::BcsHeader header = image::bcsHeader(flash.file_decrypt);
    report.text("format", "bcs");
    report.text("TipoMicro", header.TipoMicro);
    report.text("TipoScheda", header.TipoScheda);
    report.text("VersioneSw", header.VersioneSw);
    report.text("Data", header.Data);
    report.text("Commenti", header.Commenti);
    // The program length is the span from programStart to programEnd of the layout.
    report.number("program_length", static_cast<std::int32_t>(layout.programEnd - layout.programStart));
    report.number("dimens_file", flash.dimens_file);
    report.number("check_flash", flash.check_flash);
    report.text("check_flash_hex_string", image::hexUpper(static_cast<std::uint32_t>(flash.check_flash), 4));
    return cli::kOk;
}

int infoBinary(const std::string& path, Report& report) {
    image::NoUiWait noWait;
    image::FlashImage flash;
    flash.setUiWait(&noWait);
    // Loads the file into the flash image so its size, checksum and eXtend_file can be reported.
    flash.importa_bin(path, "");
    report.text("format", "bin");
    report.number("dimens_file", flash.dimens_file);
    report.number("check_flash", flash.check_flash);
    report.text("check_flash_hex_string", image::hexUpper(static_cast<std::uint32_t>(flash.check_flash), 4));
    report.flag("eXtend_file", flash.eXtend_file);

    // A BOOTX container names itself in its header; it has no BCSX metadata.
    const std::string content = flash.file_decrypt;
    // A BOOTX file starts with one byte giving the length of the extension text that follows. A
    // first byte of 5 followed by "BOOTX" matches, whatever its case. The extension is reported as
    // stored, and no BCSX fields follow. The file must be longer than the extension for the check
    // to run.
    const std::size_t extLength = content.empty() ? 0 : static_cast<unsigned char>(content[0]);
    if (extLength > 0 && content.size() > extLength) {
        std::string ext = content.substr(1, extLength);
        for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == "bootx") {
            report.text("estensione", content.substr(1, extLength));
            return cli::kOk;
        }
    }

    image::clsHexConverter hc;
    hc.setUiWait(&noWait);
    TerminalProgress events(true);
    hc.setEvents(&events);
    std::vector<std::uint8_t> programma;
    image::clsMetaDati m;
    // Returns a result code and fills the program bytes and the metadata.
    const std::int32_t result = hc.Read_Bcsx(path, programma, m);
    // A file whose header does not even hold together is no container.
    if (result == image::bcsx::kTruncated && !flash.eXtend_file) return cli::kOk;
    if (result == image::bcsx::kMetadataCrc && !flash.eXtend_file) return cli::kOk;
    report.number("result", result);
    // Adds the first error the converter sent through the events object.
    if (!events.errors.empty()) report.text("ReadBcsError", events.errors.front());
    // Metadata fields are reported only when the header was read whole and its CRC matched.
    if (result != image::bcsx::kMetadataCrc && result != image::bcsx::kTruncated) {
        report.text("estensione", m.estensione);
        report.number("CRC16_Metadati", m.CRC16_Metadati);
        // The low four bits of the first metadata byte give the version and the top bit gives the
        // compressed flag: 0x82 means version 2, compressed. Empty metadata gives 0 and false.
        report.number("Versione_metadati", m.metadati.empty() ? 0 : (static_cast<unsigned char>(m.metadati[0]) & 0x0F));
        report.flag("compresso", !m.metadati.empty() && (static_cast<unsigned char>(m.metadati[0]) & 0x80) != 0);
        report.number("Boot_Type", m.Boot_Type);
        report.number("Progressive_File", m.Progressive_File);
        report.number("Major", m.Major);
        report.number("Minor", m.Minor);
        report.number("Revision", m.Revision);
        report.number("Build_Hex_Year", m.Build_Hex_Year);
        report.number("Build_Hex_Month", m.Build_Hex_Month);
        report.number("Build_Hex_Day", m.Build_Hex_Day);
        report.number("Build_Hex_Hour", m.Build_Hex_Hour);
        report.number("Build_Hex_Minute", m.Build_Hex_Minute);
        report.number("FROM_Address", m.FROM_Address);
        report.number("TO_Address", m.TO_Address);
        report.number("LEN_page", m.LEN_page);
        report.number("Pages", m.Pages);
        report.number("LEN_Data", m.LEN_Data);
        report.number("CRC16_Data", m.CRC16_Data);
        report.text("Commento", m.Commento);
    }
    return cli::kOk;
}

int runInfo(const cli::Args& args) {
    Options o;
    std::string error;
    // Help is recognised only as the first argument.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return cli::kOk;
    }
    // Only the --json flag is accepted. An empty error means the options parsed but the count of
    // files was not one.
    if (!o.parse(args, {"--json"}, {}, &error) || o.positional.size() != 1) {
        std::cerr << (error.empty() ? "one FILE expected" : error) << "\n\n" << kUsage;
        return cli::kUsage;
    }
    const std::string& path = o.positional[0];
    std::string content, reason;
    // Unreadable files fail here, before any format is tried.
    if (!image::readWholeFile(path, content, &reason)) {
        std::cerr << "cannot read " << path << '\n' << reason << '\n';
        return cli::kFailed;
    }
    Report report;
    report.text("file", path);
    int rc;
    // The choice rests on the path alone, through looksLikeHex.
    if (looksLikeHex(path)) {
        rc = infoHex(path, report);
    } else {
        // A BCS file is text that unscrambles into a whole record, whatever its name.
        image::NoUiWait noWait;
        image::FlashImage flash;
        flash.setUiWait(&noWait);
        bool bcs = false;
        try {
            bcs = flash.importa_prg(path);
        } catch (const image::BcsFormatError&) {
            bcs = false;
        }
        rc = bcs ? infoBcs(flash, report) : infoBinary(path, report);
    }
    // The report is printed only when the chosen reader succeeded.
    if (rc == cli::kOk) report.print(o.has("--json"));
    return rc;
}

const cli::Registration reg{"info", "what a firmware file (BCS, HEX, binary, container) carries", runInfo};

} // namespace
