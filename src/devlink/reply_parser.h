#pragma once
// The receive parsers of the device link. They run on every chunk of
// characters one receive notification delivers and recognise the end of the
// awaited reply; they never read past what was received, whatever arrives.

#include "devlink/bcs_state.h"
#include "devlink/frame_markers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaro::devlink {

// What a good bootloader reply asks of the object besides m_RispostaOK.
struct BootReplyEffect {
    // Kind 0: the 20 serial-number bytes (m_SerialeBytes entries 0..19).
    std::optional<SerialCodes> serialBytes;
    // Kind 1 with status 2: the flash sum restarts from 0.
    bool resetFlashSum = false;
};

// Ricevi_Frame: command replies (m_RispostaAttesa not empty) and bootloader
// replies (empty) by the frame markers at the start and end of the chunk.
// A command reply is good when m_RispostaAttesa is "?" or equals it exactly;
// a bootloader reply is read by m_TipoRispostaBoot. A reply that passes its
// checksum but is too short for what its kind reads is not good. Kind 3 is
// also good when the text received since the start marker reads "OK" after
// it (a reply split across chunks).
BootReplyEffect Ricevi_Frame(TransportState& state, const FrameMarkers& markers, std::string_view chunk);

// Ricevi_Modbus: listening mode. With m_RispostaAttesa set, a reply of
// exactly its length completes the exchange; otherwise looks for a Modbus
// write-register frame (function 0x06, CRC16) in what was received and, on a
// good one, sets m_IndirizzoModbus and m_RispostaModbus (the answer to send).
void Ricevi_Modbus(TransportState& state, ModbusListenState& modbus, std::string_view chunk);

} // namespace tessaro::devlink
