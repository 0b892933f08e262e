// Ricevi_Modbus on bytes that arrive through the fake serial control in
// chunks the fuzzer chooses (device_line.h). Set-up byte bit 0: an exchange
// awaits the 8-byte answer to a write-register frame; otherwise the object
// listens for write-register frames sent by the device.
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
    line.modbus().m_AscoltoModbus = true;
    if (input.setup & 1) {
        line.answerWith(input.chunks);
        line.transport().m_RispostaAttesa = devlink::modbusWriteRegisterAnswer(0x01);
        (void)devlink::BcsInternals::Invia_Ricevi(line.bcs, devlink::modbusWriteRegisterFrame(0x01, 0x0000, 0x00AA), 8);
    } else {
        line.deliver(input.chunks);
    }
    line.drain();

    // A frame taken as good is answered with a well-formed write-register answer.
    const auto& modbus = line.modbus();
    if (!modbus.m_RispostaModbus.empty() &&
        modbus.m_RispostaModbus != devlink::modbusWriteRegisterAnswer(static_cast<std::uint8_t>(modbus.m_IndirizzoModbus)))
        std::abort();
    return 0;
}
