// clsBCS: the device command layer (one command frame, one reply) and the
// commands every device kind shares: version query and restart.

#include "devlink/clsBCS.h"
#include "devlink/serial_number.h"
#include "devtest/command_frame.h"
#include "devtest/debug_trace.h"
#include "devtest/device_kinds.h"
#include "devtest/version_reply.h"

namespace tessaro {

namespace {

// The reply to a command frame is awaited whole, whatever it holds.
constexpr std::string_view kAnyReply = "?";
// Reply bytes the test bench waits for on a command frame.
constexpr std::int16_t kBenchReplyBytes = 6;

} // namespace

// Nothing is sent when Num_Dati is negative or deviceCommandFrame refuses the fields, and false
// comes back with Risposta empty. Otherwise Risposta receives the receive buffer, whatever
// Invia_Ricevi returned.
bool clsBCS::Comando_Dispositivo(std::int32_t Dispositivo, std::int16_t Indirizzo, std::int32_t Comando,
                                 std::span<const std::uint8_t> Dati, std::int16_t Num_Dati, std::string& Risposta,
                                 bool forza_log) {
    Risposta.clear();
    // Checked before the cast below, where a negative count would wrap to a huge size.
    if (Num_Dati < 0) return false;
    const std::optional<std::string> frame = devtest::deviceCommandFrame(
        markers(), Dispositivo, Indirizzo, Comando, Dati, static_cast<std::size_t>(Num_Dati));
    if (!frame) return false;

    const bool logging = forza_log || DEBUG_SERIALE;
    if (logging) devtest::ensureDebugTraceSink().traceLine(devtest::txTraceLine(*frame));

    // Cleared so a reply left from an earlier exchange is not taken for this one.
    transport_.m_RispostaRx.clear();
    // "?" makes Ricevi_Frame read the exchange as a command reply, complete at the stop marker
    // whatever it holds.
    transport_.m_RispostaAttesa = kAnyReply;
    const bool ok = Invia_Ricevi(*frame, kBenchReplyBytes);
    // Left empty so that the next bootloader exchange is parsed as one.
    transport_.m_RispostaAttesa.clear();

    if (logging) devtest::ensureDebugTraceSink().traceLine(devtest::rxTraceLine(transport_.m_BufferRx));
    Risposta = transport_.m_BufferRx;
    return ok;
}

// Every output is set to the VersionReply defaults first, so a failed command leaves defaults and
// returns false. For DISPO_CENTRALE, only Msb, Lsb, firmware version and serial come from the
// reply; the date and graphics versions keep their defaults.
bool clsBCS::SkQuend_Versione_Dispositivo(std::int32_t Dispositivo, std::int16_t Indirizzo, std::int32_t& Msb,
                                          std::int32_t& Lsb, std::string& Versione_Firmware,
                                          std::string& Data_Firmware, std::string& Seriale,
                                          std::string& Versione_Grafica_Prevista,
                                          std::string& Versione_Grafica_Letta) {
    const devtest::VersionReply defaults;
    Msb = defaults.Msb;
    Lsb = defaults.Lsb;
    Versione_Firmware = defaults.Versione_Firmware;
    Data_Firmware = defaults.Data_Firmware;
    Seriale = defaults.Seriale;
    Versione_Grafica_Prevista = defaults.Versione_Grafica_Prevista;
    Versione_Grafica_Letta = defaults.Versione_Grafica_Letta;

    std::string reply;
    if (!Comando_Dispositivo(Dispositivo, Indirizzo, devtest::kCmdVersione, {}, 0, reply, false)) return false;

    devtest::VersionReply v = devtest::decodeVersionReply(reply, Dispositivo);
    Msb = v.Msb;
    Lsb = v.Lsb;
    Versione_Firmware = std::move(v.Versione_Firmware);
    Seriale = std::move(v.Seriale);
    if (Dispositivo == DISPO_CENTRALE) {
        // Any non-empty result from elabora_serial_number replaces the serial with the '#'
        // placeholder. The BCSSerialNumber event then reports whichever value is left.
        if (!elabora_serial_number(Seriale).empty()) Seriale = devlink::kSerialPlaceholder;
        events().BCSSerialNumber(Seriale);
        return true;
    }
    Data_Firmware = std::move(v.Data_Firmware);
    Versione_Grafica_Prevista = std::move(v.Versione_Grafica_Prevista);
    Versione_Grafica_Letta = std::move(v.Versione_Grafica_Letta);
    return true;
}

// Discards every decoded value and reports only whether the version exchange succeeded.
bool clsBCS::SkQuend_Versione_Dispositivo(std::int32_t Dispositivo, std::int16_t Indirizzo) {
    std::int32_t msb = 0, lsb = 0;
    std::string firmware, date, serial, expected, read;
    return SkQuend_Versione_Dispositivo(Dispositivo, Indirizzo, msb, lsb, firmware, date, serial, expected, read);
}

// Success means the reset command's exchange completed; the reply text is discarded.
bool clsBCS::SkQuend_Reset_Dispo(std::int32_t Dispositivo, std::int16_t Indi) {
    std::string reply;
    return Comando_Dispositivo(Dispositivo, Indi, devtest::kCmdReset, {}, 0, reply, false);
}

} // namespace tessaro
