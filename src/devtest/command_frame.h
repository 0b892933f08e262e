#pragma once
// The command frame of one device command and its trace lines.

#include "devlink/frame_markers.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaro::devtest {

// The frame of a device command: start marker, "E", the device kind as one
// raw byte, the address, the command code and the first count data bytes as
// lowercase hexadecimal pairs, the checksum pair, the stop marker. Nothing
// when the kind, address or command code does not fit in one byte or count
// exceeds the data given, so no malformed frame ever goes on the bus.
std::optional<std::string> deviceCommandFrame(const devlink::FrameMarkers& markers, std::int32_t kind,
                                              std::int32_t address, std::int32_t code,
                                              std::span<const std::uint8_t> data, std::size_t count);

// "Tx: " + the frame without its first and last character.
std::string txTraceLine(std::string_view frame);

// "Rx: (vuota)" for an empty reply, else "Rx: " + the reply without its
// first and last character.
std::string rxTraceLine(std::string_view received);

} // namespace tessaro::devtest
