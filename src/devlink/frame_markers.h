#pragma once
// Frame markers of the device bus. Protocollo_Start_Stop selects one of two
// marker sets; the bootloader header that enters checksums is always 0x80.

#include <cstdint>

namespace tessaro::devlink {

inline constexpr std::uint8_t BOOT_HEADER = 0x80;
inline constexpr std::uint8_t BCS_START_QUEND = 0x02;
inline constexpr std::uint8_t BCS_STOP_QUEND = 0x05;

struct FrameMarkers {
    std::uint8_t bcsStart;
    std::uint8_t bcsStop;
    std::uint8_t bootStart;
    std::uint8_t bootStop;
};

inline constexpr FrameMarkers kMarkersProtocol0{0x02, 0x05, 0x80, 0x81};
inline constexpr FrameMarkers kMarkersProtocol1{0x04, 0x07, 0x82, 0x83};

// Marker set for a Protocollo_Start_Stop value: 1 selects the second set,
// anything else the first.
constexpr FrameMarkers markersFor(std::int16_t protocolloStartStop) {
    return protocolloStartStop == 1 ? kMarkersProtocol1 : kMarkersProtocol0;
}

} // namespace tessaro::devlink
