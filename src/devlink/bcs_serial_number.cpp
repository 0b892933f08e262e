// clsBCS: reading the board's serial number from the bootloader, decoding a
// serial number, and the board identity properties it fills.

#include "devlink/bootloader_protocol.h"
#include "devlink/clsBCS.h"
#include "devlink/serial_number.h"
#include "platform/event_pump.h"

namespace tessaro {

namespace {

// The serial number is always read over a 38400 boot link; a faster speed comes only afterwards,
// through CambioVelocita.
constexpr std::string_view kBootLinkSettings = "38400,n,8,1";
constexpr int kRestartAttempts = 2;
constexpr int kSerialReadAttempts = 2;
constexpr std::int64_t kRestartRetryPauseMs = 1000;
constexpr std::int64_t kSecondMs = 1000;
constexpr std::int64_t kSerialRetryPauseMs = 500;
constexpr std::int64_t kProcedureRetryPauseMs = 1000;

constexpr std::string_view kLabelRestart = "In link: Riavvio dispositivo";
constexpr std::string_view kLabelRestartFailed = "In link: Comando riavvio non eseguito. attendere...";
constexpr std::string_view kLabelReadingSerial = "SN...";
constexpr std::string_view kMsgRestartFailed = "Riavvio software non eseguito. Procedere manualmente.";
constexpr std::string_view kMsgSerialNotRead = "Boot: serial number non letto";

std::string countdownLabel(int seconds) {
    return "In link close: Riavvio eseguito. attesa " + std::to_string(seconds) + " sec...";
}

} // namespace

// Runs the whole procedure at most twice: open, optional restart, speed change, up to two reads. A
// successful restart closes the link and starts the same pass again without using the retry. It
// disarms itself until the retry pass re-arms it, so at most two restarts can happen. The last
// message is returned, or "" once a pass succeeds.
std::string clsBCS::leggi_serial_number(std::int16_t TipoProg, std::int16_t CambioVelocita, std::string& NumeroDiSerie,
                                        bool chiudi_com) {
    bool retryLeft = true;
    bool restartArmed = true;
    for (;;) {
        std::string message = In_Link_ON(kBootLinkSettings, true);

        if (message.empty() && m_Riavvio.Enabled && restartArmed) {
            const std::int32_t kind = m_Riavvio.Dispositivo(m_Riavvio.Famiglia);
            bool restarted = false;
            // A kind of 0 skips the loop entirely, so the pass fails with kMsgRestartFailed.
            for (int attempt = 0; attempt < kRestartAttempts && kind != 0 && !restarted; ++attempt) {
                events().CollaudoLabel(std::string(kLabelRestart));
                restarted = SkQuend_Reset_Dispo(kind, m_Riavvio.Indirizzo);
                if (!restarted) {
                    events().CollaudoLabel(std::string(kLabelRestartFailed));
                    platform::pauseMs(kRestartRetryPauseMs);
                }
            }
            if (restarted) {
                // The device now runs its bootloader: give it time to start,
                // then open the link afresh.
                restartArmed = false;
                In_Link_OFF();
                // Counts down one second per label, e.g. Tempo 3 shows 3, 2 and 1 and waits about
                // 3 s.
                for (int left = m_Riavvio.Tempo; left >= 1; --left) {
                    events().CollaudoLabel(countdownLabel(left));
                    platform::pauseMs(kSecondMs);
                }
                continue;
            }
            message = kMsgRestartFailed;
        }

        if (message.empty()) message = In_Link_CambioVelocita(CambioVelocita);

        if (message.empty()) {
            events().CollaudoLabel(std::string(kLabelReadingSerial));
            for (int attempt = 1; attempt <= kSerialReadAttempts; ++attempt) {
                // The serial reply kind makes Ricevi_Frame copy the received characters into
                // m_SerialeBytes; only the low byte of TipoProg is sent.
                if (exchangeBoot({devlink::kBootCmdProgramming, static_cast<std::uint8_t>(TipoProg & 0xFF)},
                                 devlink::kBootReplySerial)) {
                    message.clear();
                    break;
                }
                message = kMsgSerialNotRead;
                events().CollaudoLogStatoAdd(false, message);
                if (attempt < kSerialReadAttempts) platform::pauseMs(kSerialRetryPauseMs);
            }
            if (message.empty()) {
                // A serial number that does not decode is no failure of the
                // read: the placeholder stands for it.
                std::string serial;
                // Under Multi485 no reply is read, so nothing real arrived. The placeholder is
                // also reported when decoding fails; otherwise the raw text is reported.
                if (m_Multi485.Enabled || !verifica_serial_number(serial).empty()) serial = devlink::kSerialPlaceholder;
                events().BCSSerialNumber(serial);
                NumeroDiSerie = serial;
            }
        }

        events().CollaudoLabel("");
        // A failed pass is also closed when chiudi_com is set, so the retry pass opens a fresh
        // link.
        if (chiudi_com) In_Link_OFF();
        if (message.empty() || !retryLeft) return message;
        retryLeft = false;
        restartArmed = true;
        platform::pauseMs(kProcedureRetryPauseMs);
    }
}

// Turns the text into character codes in m_SerialeBytes, the raw input that verifica_serial_number
// decodes.
void clsBCS::storeSerialBytes(std::string_view serial) {
    const devlink::SerialCodes codes = devlink::serialCodes(serial);
    std::copy(codes.begin(), codes.end(), identity_.m_SerialeBytes.begin());
}

// Clears the four identity texts first, so a wrong length leaves them empty. Then it decodes, and
// finally asks the host's database, where both flags must be true.
std::string clsBCS::elabora_serial_number(std::string& NumeroDiSerie) {
    identity_.Scheda_data_boot.clear();
    identity_.Scheda_Modello.clear();
    identity_.Scheda_Numero_prog.clear();
    identity_.Scheda_NomeSk.clear();
    if (NumeroDiSerie.size() != devlink::kSerialLength) return std::string(devlink::kMsgSerialLength);

    storeSerialBytes(NumeroDiSerie);
    if (std::string message = verifica_serial_number(); !message.empty()) return message;

    std::string testo;
    bool presente = false;
    bool resul = false;
    events().DatabaseIntTipoScheda(identity_.Scheda_Modello, testo, presente, resul);
    if (!(presente && resul)) return "Riferimento database serial number '" + NumeroDiSerie + "' non trovato";
    identity_.Scheda_NomeSk = testo;
    return "";
}

// str receives the raw text before decoding. m_SerialeBytes is overwritten with the decoded codes
// even when the check fails, while the identity texts are set only after the check passes.
std::string clsBCS::verifica_serial_number(std::string& str) {
    devlink::SerialCodes raw{};
    std::copy_n(identity_.m_SerialeBytes.begin(), devlink::kSerialLength, raw.begin());
    str = devlink::serialText(raw);

    const devlink::SerialCodes decoded = devlink::decodeSerial(raw);
    std::copy(decoded.begin(), decoded.end(), identity_.m_SerialeBytes.begin());
    if (!devlink::serialCheckOk(decoded)) return std::string(devlink::kMsgSerialCheck);

    devlink::BoardIdentity id = devlink::boardIdentity(decoded);
    identity_.Scheda_data_boot = std::move(id.data_boot);
    identity_.Scheda_Numero_prog = std::move(id.numero_prog);
    identity_.Scheda_Modello = std::move(id.modello);
    return verifica_seriali_boot();
}

// The same check, with the raw text discarded.
std::string clsBCS::verifica_serial_number() {
    std::string raw;
    return verifica_serial_number(raw);
}

std::string clsBCS::verifica_seriali_boot() {
    std::string message =
        devlink::checkAllowedModels(m_ModelliAmmessi, identity_.Scheda_Modello, identity_.Scheda_data_boot);
    // A refused model or boot date is also written to the information log.
    if (!message.empty()) events().CollaudoLogInfoAdd(message);
    return message;
}

} // namespace tessaro
