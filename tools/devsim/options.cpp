/*
 * Turns tessaro-devsim's arguments into ProgramOptions and supplies the matching help text.
 * Arguments are walked in order: the help, verbose and application flags stand alone, and every
 * other option consumes the next argument as its value, which is range-checked and stored in the
 * DeviceOptions that seed the DeviceModel or in the tty and link paths. The first bad argument
 * stops parsing with a message in error and no result. A repeated option overwrites its earlier
 * value.
 */
#include "options.h"

#include "devlink/frames.h"

#include <algorithm>
#include <charconv>

namespace tessaro::devsim {

namespace {

// Accepts only text that is wholly a decimal within [min, max]: empty text, trailing characters,
// overflow or an out-of-range value give no result, e.g. "12x" and "256" both fail for 0..255.
std::optional<long> number(std::string_view text, long min, long max) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// "1.2" or "1/2/24": decimal bytes between separators.
std::optional<std::vector<std::uint8_t>> decimalBytes(std::string_view text, char separator) {
    std::vector<std::uint8_t> bytes;
    for (;;) {
        // With no separator left, end is npos and substr takes the rest as the last field.
        const std::size_t end = text.find(separator);
        // An empty field, as in "1..2" or a trailing ".", fails here, so every separator needs a
        // number on both sides.
        auto n = number(text.substr(0, end), 0, 255);
        if (!n) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*n));
        if (end == std::string_view::npos) return bytes;
        text.remove_prefix(end + 1);
    }
}

} // namespace

std::string helpText() {
    return "Usage: tessaro-devsim [OPTIONS]\n"
           "A simulated bus device. It opens a pseudo-terminal (or serves --tty),\n"
           "prints the device path to use on its first output line, and answers\n"
           "frames until it is stopped (SIGINT/SIGTERM) or hangs up.\n"
           "\n"
           "Answers:\n"
           "  bootloader command 1   the command byte and the 20-character serial number\n"
           "  bootloader command 16  status 1, then the line speed changes to the\n"
           "                         argument's speed (0..5 = 4800..115200 baud)\n"
           "  command 0x0D           version: --identity, --firmware, --firmware-date and\n"
           "                         the serial number (device kind C: --firmware-text)\n"
           "  command 0x02           reset: the device address; with --application the\n"
           "                         device then runs its bootloader\n"
           "  other command frames   the device address and the --reply data bytes\n"
           "Frames whose checksum fails are ignored, as a device would. Bytes sent\n"
           "at another speed than the device's are ignored.\n"
           "\n"
           "Options:\n"
           "  --serial TEXT          serial number, exactly 20 characters\n"
           "                         (default SIM0000000000000001A)\n"
           "  --protocol 0|1         marker set: 0 = 02/05 and 80/81 (default),\n"
           "                         1 = 04/07 and 82/83\n"
           "  --baud N               starting line speed (default 38400)\n"
           "  --reply HEX            data bytes of every command reply, as hexadecimal\n"
           "                         pairs (default 00)\n"
"  --identity MSB,LSB     identity pair of the version reply, hexadecimal\n"
           "                         (default 25,02)\n"
           "  --firmware MAJ.MIN     firmware version bytes, decimal 0..255 (default 1.0)\n"
           "  --firmware-date D/M/Y  firmware date bytes, decimal 0..255 (default 1/1/24)\n"
           "  --firmware-text TEXT   firmware text of a kind C device, up to 10 characters\n"
           "  --application          start in the application firmware: only command\n"
           "                         frames are answered until a reset, then only\n"
           "                         bootloader frames\n"
           "  --drop-reply N         do not send the Nth reply (replies count from 1)\n"
           "  --corrupt-reply N[:K]  flip one bit of byte K (0-based, default 1) of the\n"
           "                         Nth reply\n"
           "  --delay-ms MS          send every reply MS milliseconds late\n"
           "  --hang-up-after N      answer N frames, then hang up the line when the\n"
           "                         next frame arrives and exit\n"
           "  --tty PATH             serve a real serial device instead of a pseudo-terminal\n"
           "  --link PATH            also create a symbolic link PATH to the pseudo-terminal\n"
           "  --verbose              trace frames on standard error\n"
           "  --help                 this text\n"
           "\n"
           "Exit status: 0 stopped or hung up as asked, 1 the line failed, 2 usage error.\n";
}

std::optional<ProgramOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    ProgramOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (a == "--application") {
            o.device.startInApplication = true;
            continue;
        }
        // Every option below takes a value; a last argument without one is reported as needing a
        // value if it starts with "--", else as unknown.
        if (i + 1 >= args.size()) {
            error = a.rfind("--", 0) == 0 ? "option " + a + " needs a value" : "unknown argument " + a;
            return std::nullopt;
        }
        // Consumes the value, so the loop's ++i moves past both.
        const std::string& v = args[++i];
        // Builds the message for the current option and value and returns nullopt, so each branch
        // can simply return bad().
        auto bad = [&] {
            error = "bad value for " + a + ": " + v;
            return std::nullopt;
        };
        if (a == "--serial") {
            // Length counts characters, matching the 20 serial-number bytes the bootloader reply
            // sends.
            if (v.size() != 20) return bad();
            o.device.serialNumber = v;
        } else if (a == "--protocol") {
            auto n = number(v, 0, 1);
            if (!n) return bad();
            o.device.protocol = static_cast<std::int16_t>(*n);
        } else if (a == "--baud") {
            // Only the range is checked; any speed inside it is accepted.
            auto n = number(v, 50, 4000000);
            if (!n) return bad();
            o.device.baud = static_cast<int>(*n);
        } else if (a == "--reply") {
            auto data = devlink::decodeHexPairs(v);
            if (!data) return bad();
            o.device.commandReplyData = *data;
        } else if (a == "--identity") {
            const auto comma = v.find(',');
            // The comma is removed and both halves decoded as one hex string; the comma must sit
            // at index 2, so "25,02" gives MSB 0x25 and LSB 0x02 while "2,502" fails although it
            // decodes to two bytes.
            auto pair = devlink::decodeHexPairs(comma == std::string::npos ? "" : v.substr(0, comma) + v.substr(comma + 1));
            if (!pair || pair->size() != 2 || comma != 2) return bad();
            o.device.identityMsb = (*pair)[0];
            o.device.identityLsb = (*pair)[1];
        } else if (a == "--firmware") {
            // E.g. "1.0" gives major 1 and minor 0; "1.0.3" fails the size check.
            auto bytes = decimalBytes(v, '.');
            if (!bytes || bytes->size() != 2) return bad();
            o.device.firmwareMajor = (*bytes)[0];
            o.device.firmwareMinor = (*bytes)[1];
        } else if (a == "--firmware-date") {
            auto bytes = decimalBytes(v, '/');
            if (!bytes || bytes->size() != 3) return bad();
            // Exactly three bytes fill the fixed array in day, month, year order, e.g. "1/1/24".
            std::copy(bytes->begin(), bytes->end(), o.device.firmwareDate.begin());
        } else if (a == "--firmware-text") {
            // Up to 10 characters; the version reply pads shorter text with blanks.
            if (v.size() > kCentralFirmwareLength) return bad();
            o.device.centralFirmware = v;
        } else if (a == "--drop-reply") {
            // Replies count from 1, so 0 is refused here even though the model uses 0 for off.
            auto n = number(v, 1, 1000000000);
            if (!n) return bad();
            o.device.dropReply = static_cast<int>(*n);
        } else if (a == "--corrupt-reply") {
            const auto colon = v.find(':');
            // Without a colon, colon is npos and the whole value is N, leaving corruptByte at its
            // default 1; "3:0" flips byte 0 of the third reply.
            auto n = number(std::string_view(v).substr(0, colon), 1, 1000000000);
            if (!n) return bad();
            o.device.corruptReply = static_cast<int>(*n);
            if (colon != std::string::npos) {
                // An offset past the reply's length is accepted here; the model then leaves that
                // reply unchanged.
                auto k = number(std::string_view(v).substr(colon + 1), 0, 1000000);
                if (!k) return bad();
                o.device.corruptByte = static_cast<std::size_t>(*k);
            }
        } else if (a == "--delay-ms") {
            auto n = number(v, 0, 600000);
            if (!n) return bad();
            o.device.delayMs = static_cast<int>(*n);
        } else if (a == "--hang-up-after") {
            // 0 is allowed: the model hangs up once its frame count exceeds this value, so the
            // first complete frame already hangs up.
            auto n = number(v, 0, 1000000000);
            if (!n) return bad();
            o.device.hangUpAfterFrames = static_cast<int>(*n);
        } else if (a == "--tty") {
            // Stored as given; main checks the path when it opens the device.
            o.tty = v;
        } else if (a == "--link") {
            o.link = v;
        } else {
            // A stray word that is not the last argument reaches here after its value was
            // consumed, so the error names the word.
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}

} // namespace tessaro::devsim
