// tessaro demo: the README's main job. Until the firmware download exists it
// shows the image codecs on a real file: the file as flash pages, each page
// compressed and expanded again as the containers store them.

#include "cli/command.h"
#include "image/crc16.h"
#include "image/lz77.h"

#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Reads a file, by default the running program, and pads it to whole flash pages. Each page goes
// through clsLZ77 Encode and then Decode. The expanded bytes are checked against the padded image,
// and the sizes, CRC16 values and compressed ratio are printed. One codec object serves all pages.
// Bad arguments return kUsage; an unreadable file, a codec error or a mismatch returns kFailed.
constexpr std::size_t kDefaultPageSize = 4096;
// Fills the last page, as in erased flash.
constexpr char kErasedFlash = '\xFF';

void printUsage(std::ostream& out) {
    out << "Usage: tessaro demo [--page-size N] [FILE]\n"
           "Demonstration on FILE (default: this program): the file as flash pages of N bytes\n"
           "(default 4096; the last page filled with 0xFF as erased flash), each page\n"
           "compressed with LZ77 and expanded back; prints sizes, ratio and CRC16.\n";
}

// Formats a 16-bit value as four uppercase hex digits, so 0x1A2B gives "1A2B"; the buffer holds
// the four digits and the terminator.
std::string hex4(std::uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", v);
    return text;
}

int runDemo(const tessaro::cli::Args& args) {
    std::size_t pageSize = kDefaultPageSize;
    std::string path;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            printUsage(std::cout);
            return tessaro::cli::kOk;
        }
        // When --page-size is the last argument it falls to the next branch and is rejected as an
        // unknown option, because it starts with '-'.
        if (a == "--page-size" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            // from_chars must use the whole text, so "4k" and "" are both rejected.
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), pageSize);
            // Pages under 3 bytes cannot be encoded; the stream size is a signed 32-bit number.
            if (ec != std::errc() || end != v.data() + v.size() || pageSize < 3 || pageSize > (1u << 30)) {
                std::cerr << "tessaro demo: page size must be a number from 3 to 1073741824\n";
                return tessaro::cli::kUsage;
            }
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "tessaro demo: unknown option '" << a << "'\n";
            printUsage(std::cerr);
            return tessaro::cli::kUsage;
        } else if (path.empty()) {
            path = a;
        } else {
            printUsage(std::cerr);
            return tessaro::cli::kUsage;
        }
    }
    // With no FILE the demo reads its own executable.
    if (path.empty()) path = QCoreApplication::applicationFilePath().toStdString();

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << '\n';
        return tessaro::cli::kFailed;
    }
    std::ostringstream s;
    s << in.rdbuf();
    const std::string data = s.str();

    std::string image = data;
    // A 10000-byte file with 4096-byte pages gets 4096 - 1808 = 2288 bytes of 0xFF, giving 12288
    // bytes in 3 pages. An empty file stays empty and has zero pages.
    if (image.size() % pageSize != 0) image.append(pageSize - image.size() % pageSize, kErasedFlash);
    const std::size_t pages = image.size() / pageSize;

    tessaro::image::clsLZ77 codec;
    std::size_t compressed = 0;
    std::string expanded;
    expanded.reserve(image.size());
    try {
        // Each page is encoded on its own. Decode is told to expect exactly one page, and the
        // int32 cast holds because the option is limited to 2^30.
        for (std::size_t p = 0; p < pages; ++p) {
            const std::string_view page(image.data() + p * pageSize, pageSize);
            const std::string stream = codec.Encode(page);
            compressed += stream.size();
            expanded += codec.Decode(stream, static_cast<std::int32_t>(pageSize));
        }
    } catch (const tessaro::image::Lz77Error& e) {
        std::cerr << path << ": " << e.what() << '\n';
        return tessaro::cli::kFailed;
    }
    // Compares the whole padded image, so a wrong byte in any page, including the padding, fails
    // the demo.
    if (expanded != image) {
        std::cerr << path << ": the expanded pages differ from the original\n";
        return tessaro::cli::kFailed;
    }

    std::cout << path << '\n'
              << "  file:       " << data.size() << " bytes, CRC16 " << hex4(tessaro::image::crc16(data)) << '\n'
              << "  flash:      " << image.size() << " bytes in pages of " << pageSize << " (" << pages << "), CRC16 "
              << hex4(tessaro::image::crc16(image)) << '\n'
              << "  compressed: " << compressed << " bytes";
    if (!image.empty()) {
        // Integer tenths: Qt sets the C locale from the environment, which may use a decimal comma.
        const std::size_t tenths = (compressed * 1000 + image.size() / 2) / image.size();
        std::cout << " (" << tenths / 10 << '.' << tenths % 10 << "% of the flash pages)";
    }
    std::cout << "\n  expanded:   " << expanded.size() << " bytes, CRC16 " << hex4(tessaro::image::crc16(expanded))
              << ", identical\n";
    return tessaro::cli::kOk;
}

const tessaro::cli::Registration reg{"demo", "demonstration of the toolset (the README's main job)", runDemo};

} // namespace
