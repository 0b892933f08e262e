#pragma once
// The serial settings text of the serial-port control: "baud,parity,data,stop",
// for example "38400,n,8,1" or "115200,n,8,1".

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::platform {

struct SerialSettings {
    enum class Parity { None, Even, Odd, Mark, Space };
    enum class StopBits { One, OneAndHalf, Two };

    int baud = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;

    bool operator==(const SerialSettings&) const = default;
};

// Parses "baud,parity,data,stop": baud a positive integer, parity one of
// n e o m s (either case), data bits 5..8, stop bits 1, 1.5 or 2; blanks around
// fields are allowed. Returns nothing for any other text.
std::optional<SerialSettings> parseSerialSettings(std::string_view text);

// The settings as text, e.g. "38400,n,8,1".
std::string formatSerialSettings(const SerialSettings& settings);

} // namespace tessaro::platform
