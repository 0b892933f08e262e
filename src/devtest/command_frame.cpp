/*
 * Builds a device command frame after checking that kind, address and code each fit a byte and
 * that count is within the data. The address, code and data bytes are then passed to
 * devlink::commandFrame. Trace lines drop the frame's first and last characters, the markers.
 */
#include "devtest/command_frame.h"

#include "devlink/frames.h"

#include <vector>

namespace tessaro::devtest {

namespace {

bool fitsByte(std::int32_t v) { return v >= 0 && v <= 0xFF; }

// A text shorter than 2 yields an empty inner part, so its trace line is just the prefix.
std::string_view inner(std::string_view frame) {
    return frame.size() < 2 ? std::string_view{} : frame.substr(1, frame.size() - 2);
}

} // namespace

std::optional<std::string> deviceCommandFrame(const devlink::FrameMarkers& markers, std::int32_t kind,
                                              std::int32_t address, std::int32_t code,
                                              std::span<const std::uint8_t> data, std::size_t count) {
    if (!fitsByte(kind) || !fitsByte(address) || !fitsByte(code) || count > data.size()) return std::nullopt;
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(code)};
    // Valid because count was checked against data.size() above.
    bytes.insert(bytes.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
    return devlink::commandFrame(markers, static_cast<std::uint8_t>(kind), bytes);
}

std::string txTraceLine(std::string_view frame) { return "Tx: " + std::string(inner(frame)); }

std::string rxTraceLine(std::string_view received) {
    if (received.empty()) return "Rx: (vuota)";
    return "Rx: " + std::string(inner(received));
}

} // namespace tessaro::devtest
