#include "devlink/reply_parser.h"

#include "devlink/frames.h"
#include "image/crc16.h"

#include <cstddef>

namespace tessaro::devlink {

namespace {

constexpr char kModbusWriteRegister = 0x06;
constexpr std::string_view kTextOk = "OK";
// A Modbus write-register frame: address, function, 4 data bytes, CRC low, CRC high.
constexpr std::int32_t kModbusBodyLength = 6;

std::uint8_t byteAt(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// Characters 2 and 3 (1-based) of s read "OK".
bool okAfterMarker(std::string_view s) { return s.size() >= 3 && s.substr(1, 2) == kTextOk; }

// Field pair at 1-based position `position` of an unpacked reply, when it lies
// before the checksum pair (positions n-2, n-1) and the stop marker.
std::optional<int> pairBeforeChecksum(std::string_view unpacked, std::size_t position) {
    if (unpacked.size() < 3 || position + 1 > unpacked.size() - 3) return std::nullopt;
    return Decodifica_Nibble(unpacked, position);
}

BootReplyEffect readBootReply(TransportState& state, const FrameMarkers& markers, std::string_view chunk) {
    BootReplyEffect effect;
    if (state.m_TipoRispostaBoot == kBootReplyText) {
        // A chunk that starts with the marker holds the whole reply (as the
        // buffer does then); the buffer catches a reply split across chunks.
        if (okAfterMarker(chunk) || okAfterMarker(state.m_BufferRx)) state.m_RispostaOK = true;
        return effect;
    }
    state.m_BufferRx = Spacchetta_Boot(state.m_BufferRx, markers);
    const std::string_view reply = state.m_BufferRx;
    if (!Verifica_Somma_Boot(reply)) return effect;

    switch (state.m_TipoRispostaBoot) {
    case kBootReplySerial: {
        // The serial number sits in the pairs at positions 4, 6, ..., 42.
        SerialCodes serial{};
        for (std::size_t i = 0; i < kSerialLength; ++i) {
            const auto value = pairBeforeChecksum(reply, 4 + 2 * i);
            if (!value) return effect;
            serial[i] = static_cast<std::int16_t>(*value);
        }
        effect.serialBytes = serial;
        state.m_RispostaOK = true;
        break;
    }
    case kBootReplyPage: {
        const auto status = pairBeforeChecksum(reply, 4);
        if (status == kBootStatusOk || status == kBootStatusOkSumRestart) {
            effect.resetFlashSum = status == kBootStatusOkSumRestart;
            state.m_RispostaOK = true;
        }
        break;
    }
    case kBootReplyAck:
        if (pairBeforeChecksum(reply, 4) == kBootStatusOk) state.m_RispostaOK = true;
        break;
    default:
        break;
    }
    return effect;
}

} // namespace

BootReplyEffect Ricevi_Frame(TransportState& state, const FrameMarkers& markers, std::string_view chunk) {
    if (chunk.empty()) return {};
    const std::uint8_t first = byteAt(chunk, 0);
    const std::uint8_t last = byteAt(chunk, chunk.size() - 1);

    if (!state.m_RispostaAttesa.empty()) {
        if (first == markers.bcsStart) state.m_BufferRx.clear();
        state.m_BufferRx += chunk;
        if (last == markers.bcsStop) {
            state.m_RispostaRx = state.m_BufferRx;
            state.m_RispostaOK = state.m_RispostaAttesa == "?" || state.m_RispostaAttesa == state.m_BufferRx;
        }
        return {};
    }

    if (first == markers.bootStart) state.m_BufferRx.clear();
    state.m_BufferRx += chunk;
    if (last != markers.bootStop) return {};
    return readBootReply(state, markers, chunk);
}

void Ricevi_Modbus(TransportState& state, ModbusListenState& modbus, std::string_view chunk) {
    std::string& buffer = state.m_BufferRx;
    buffer += chunk;

    if (!state.m_RispostaAttesa.empty()) {
        if (buffer.size() == state.m_RispostaAttesa.size()) {
            state.m_RispostaRx = buffer;
            state.m_RispostaOK = state.m_RispostaAttesa == "?" || state.m_RispostaAttesa == buffer;
        }
        return;
    }

    // Positions below are 1-based, as the frame is described: the function
    // byte 0x06 at q means the frame runs from q - 1 to q + 6.
    if (modbus.m_InizioFrame == 0) {
        const auto last = buffer.rfind(kModbusWriteRegister);
        if (last != std::string::npos && last + 1 >= 2) {
            const auto q = static_cast<std::int32_t>(last + 1);
            modbus.m_InizioFrame = q - 1;
            modbus.m_FineFrame = q + kModbusBodyLength;
        }
        return;
    }
    if (static_cast<std::int64_t>(buffer.size()) < modbus.m_FineFrame) return;

    const std::string_view body = std::string_view(buffer).substr(static_cast<std::size_t>(modbus.m_InizioFrame - 1),
                                                                   kModbusBodyLength);
    const std::uint16_t crc = image::crc16(body);
    const bool crcOk = byteAt(buffer, static_cast<std::size_t>(modbus.m_FineFrame - 2)) == (crc & 0xFF) &&
                       byteAt(buffer, static_cast<std::size_t>(modbus.m_FineFrame - 1)) == (crc >> 8);
    if (!crcOk) {
        // Lost sync: the frame may start at a later function byte.
        const auto next = buffer.find(kModbusWriteRegister, static_cast<std::size_t>(modbus.m_InizioFrame + 1));
        if (next == std::string::npos) {
            buffer.clear();
            modbus.m_InizioFrame = 0;
            modbus.m_FineFrame = 0;
        } else {
            const auto q = static_cast<std::int32_t>(next + 1);
            modbus.m_InizioFrame = q - 1;
            modbus.m_FineFrame = q + kModbusBodyLength;
        }
        return;
    }
    const std::uint8_t address = byteAt(buffer, static_cast<std::size_t>(modbus.m_InizioFrame - 1));
    modbus.m_IndirizzoModbus = address;
    modbus.m_RispostaModbus = modbusWriteRegisterAnswer(address);
}

} // namespace tessaro::devlink
