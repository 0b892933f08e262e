// Ricevi_Frame on replies that arrive through the fake serial control in
// chunks the fuzzer chooses (device_line.h). Set-up byte: bit 0 the marker
// set; bits 1..3 what is awaited: bootloader reply kinds 0..3, or a command
// reply (any reply, or one exact reply).
#include "devlink/bootloader_protocol.h"
#include "devlink/frames.h"

#include "device_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ChunkedInput input;
    if (!fuzz::ChunkedInput::parse(data, size, input)) return 0;

    fuzz::DeviceLine line;
    line.bcs.set_Protocollo_Start_Stop(input.setup & 1);
    line.answerWith(input.chunks);
    const int awaited = (input.setup >> 1) & 7;
    bool good = false;
    if (awaited <= devlink::kBootReplyText) {
        good = devlink::BcsInternals::exchangeBoot(line.bcs, {0x01}, static_cast<std::int16_t>(awaited));
    } else {
        const auto markers = devlink::markersFor(line.bcs.Protocollo_Start_Stop());
        const std::uint8_t command[] = {0x01, 0x0D};
        const std::string frame = devlink::commandFrame(markers, 'S', command);
        // An exact reply: the device's echo of the frame, as some commands expect.
        line.transport().m_RispostaAttesa = awaited == 4 ? std::string(frame) : std::string("?");
        good = devlink::BcsInternals::Invia_Ricevi(line.bcs, frame, 0);
        if (good && line.transport().m_RispostaRx.empty()) std::abort();
    }
    // What is still on its way reaches a parser that awaits nothing.
    line.drain();
    (void)good;
    return 0;
}
