#pragma once
// Private state of clsBCS, grouped by concern. Field names follow the
// object's documented state so that every part of the object speaks of the
// same thing by the same name.

#include "devlink/bootloader_protocol.h"
#include "devlink/serial_number.h"

#include <array>
#include <cstdint>
#include <string>

namespace tessaro::platform {
class SerialPortControl;
class TimerControl;
class SocketControl;
} // namespace tessaro::platform

namespace tessaro::devlink {

// One frame exchange: what is awaited, what came, and the reply countdown.
struct TransportState {
    std::string m_BufferRx;        // characters received for the frame in progress
    std::string m_RispostaAttesa;  // expected command reply; "" = bootloader reply; "?" = any reply
    std::string m_RispostaRx;      // last complete command reply
    std::int16_t m_TipoRispostaBoot = kBootReplySerial;  // how the awaited bootloader reply is read
    bool m_RispostaOK = false;     // the awaited reply has arrived and is good
    std::int32_t m_ContaTimeout = 0;  // reply countdown in timer steps
};

// Listening for Modbus write-register frames sent by the device.
struct ModbusListenState {
    bool m_AscoltoModbus = false;   // received chunks go to the Modbus parser
    std::int16_t m_IndirizzoModbus = 0;  // address of the last good frame
    std::string m_RispostaModbus;   // answer to send for that frame
    std::int32_t m_InizioFrame = 0;  // 1-based start of the candidate frame in m_BufferRx; 0 = none
    std::int32_t m_FineFrame = 0;    // 1-based position of its last byte (the CRC high byte)
};

// The board identity read from the bootloader.
struct IdentityState {
    std::array<std::int16_t, kSerialLength + 1> m_SerialeBytes{};  // raw, then decoded, serial characters
    // Decoded position of raw serial character i.
    SerialCodes m_OrdineSeriale{};
    std::string Scheda_Modello;
    std::string Scheda_Numero_prog;
    std::string Scheda_data_boot;
    std::string Scheda_NomeSk;
};

// The host's controls handed over to the object (not owned).
struct ControlRefs {
    platform::SerialPortControl* m_Ser_BCS = nullptr;
    platform::TimerControl* m_Timer_BCS = nullptr;
    platform::SerialPortControl* m_Ser_USB = nullptr;
    platform::TimerControl* m_Timer_USB = nullptr;
    platform::SocketControl* m_TunnelTCPIP_Winsock = nullptr;
    platform::SocketControl* m_TCPTest_Winsock = nullptr;
    platform::SocketControl* m_UDPTest_Winsock = nullptr;
};

} // namespace tessaro::devlink
