// The frame routines that look at received bytes: unpacking and checking a
// bootloader reply, reading its fields, checking command and Modbus frames.
#include "devlink/frames.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tessaro::devlink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the marker set, the rest is the received frame.
    const FrameMarkers markers = markersFor(data[0] & 1);
    const std::string_view received(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string unpacked = Spacchetta_Boot(received, markers);
    (void)Verifica_Somma_Boot(unpacked);
    for (std::size_t k = 0; k < unpacked.size() / 2 + 1; ++k) (void)bootReplyField(unpacked, k);
    for (std::size_t p = 0; p <= received.size() + 1; ++p) (void)Decodifica_Nibble(received, p);
    (void)commandFrameChecksumOk(received, markers);
    (void)decodeHexPairs(received);
    (void)modbusWriteRegisterFrameOk(received);
    (void)Somma8(received);
    return 0;
}
