/*
 * Converts the serial settings text to a SerialSettings and back. Parsing splits the text on every
 * comma, trims each field and checks the fields in turn. Formatting indexes small tables by the
 * enum values.
 */
#include "platform/serial_settings.h"

#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace tessaro::platform {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::optional<int> parseInt(std::string_view s) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars must use up the whole field, so "96x0" and "" fail; a leading "+" is refused,
    // while "-5" parses and is then refused by the callers' range checks.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

} // namespace

std::optional<SerialSettings> parseSerialSettings(std::string_view text) {
    std::vector<std::string_view> fields;
    // Example: " 38400, N ,8,1" gives the fields "38400", "N", "8" and "1"; "1,2" gives only two
    // fields, and a trailing comma adds an empty fifth one.
    for (;;) {
        auto comma = text.find(',');
        fields.push_back(trim(text.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (fields.size() != 4) return std::nullopt;

    SerialSettings s;
    auto baud = parseInt(fields[0]);
    if (!baud || *baud <= 0) return std::nullopt;
    s.baud = *baud;

    if (fields[1].size() != 1) return std::nullopt;
    switch (std::tolower(static_cast<unsigned char>(fields[1][0]))) {
    case 'n': s.parity = SerialSettings::Parity::None; break;
    case 'e': s.parity = SerialSettings::Parity::Even; break;
    case 'o': s.parity = SerialSettings::Parity::Odd; break;
    case 'm': s.parity = SerialSettings::Parity::Mark; break;
    case 's': s.parity = SerialSettings::Parity::Space; break;
    default: return std::nullopt;
    }

    auto data = parseInt(fields[2]);
    if (!data || *data < 5 || *data > 8) return std::nullopt;
    s.dataBits = *data;

    // Stop bits are compared as exact text, so "1.0" and "2.0" are refused.
    if (fields[3] == "1") s.stopBits = SerialSettings::StopBits::One;
    else if (fields[3] == "1.5") s.stopBits = SerialSettings::StopBits::OneAndHalf;
    else if (fields[3] == "2") s.stopBits = SerialSettings::StopBits::Two;
    else return std::nullopt;
    return s;
}

std::string formatSerialSettings(const SerialSettings& s) {
    // The table order must match the enum order, because the enum value is the index: Parity::Mark
    // is 3 and picks 'm'.
    static constexpr std::array<char, 5> parity{'n', 'e', 'o', 'm', 's'};
    static constexpr std::array<const char*, 3> stop{"1", "1.5", "2"};
    return std::to_string(s.baud) + ',' + parity[static_cast<std::size_t>(s.parity)] + ',' +
           std::to_string(s.dataBits) + ',' + stop[static_cast<std::size_t>(s.stopBits)];
}

} // namespace tessaro::platform
