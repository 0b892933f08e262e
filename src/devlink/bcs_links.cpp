// The device link and the USB link of clsBCS: open, close, state, and the
// bootloader's speed change.

#include "devlink/bcs_context.h"
#include "devlink/bench_carrier.h"
#include "devlink/bootloader_protocol.h"
#include "devlink/clsBCS.h"
#include "platform/event_pump.h"
#include "platform/serial_port.h"

#include <array>
#include <charconv>

namespace tessaro {

namespace {

constexpr std::int32_t kOutBufferBytes = 3000;   // a whole bootloader page frame fits one write
constexpr std::int16_t kReceiveThreshold = 1;    // a notification for every arrival
// In_Link_ON and In_Link_OFF both set TIMEOUT_TX back to this value, so a time-out changed during
// one session does not carry into the next.
constexpr std::int32_t kDefaultTimeoutTicks = 200;
constexpr std::int32_t kBootBaud = 38400;        // every bootloader link starts here
// Appended to a bare baud text to rebuild full port settings, e.g. "57600" becomes "57600,n,8,1"
// in In_Link_CambioVelocita.
constexpr std::string_view kLineFormat = ",n,8,1";
constexpr std::int64_t kBenchPowerUpMs = 2000;   // the device starts after power-on
constexpr std::int64_t kBenchCloseMs = 500;

// The bench line: 8 data bits, no receive stop rule other than the marker.
constexpr bool kBench9Bit = false;
constexpr std::int32_t kBenchStopWords = 0;
constexpr std::int32_t kBenchMaskStop = 255;

// Indexed by CambioVelocita: 0 gives "" (no change), 1 gives "4800" and so on up to 6, which gives
// "115200".
constexpr std::array<std::string_view, 7> kBaudByIndex = {"", "4800", "9600", "19200", "38400", "57600", "115200"};

// The first comma-separated field of a settings text: the baud text of messages.
std::string_view baudField(std::string_view settings) { return settings.substr(0, settings.find(',')); }

// The baud text as a number; 0 when it is not one.
std::int32_t baudNumber(std::string_view baudText) {
    std::int32_t baud = 0;
    // from_chars stops at the first non-digit and leaves baud untouched on failure: "38400" gives
    // 38400, and "" or "n" gives 0.
    std::from_chars(baudText.data(), baudText.data() + baudText.size(), baud);
    return baud;
}

// Non-null only while the bench subsystem has set a carrier; every link method then takes the
// bench route before it considers the tunnel or the serial port.
devlink::BenchCarrier* bench() { return devlink::bcsProcessContext().benchCarrier; }

std::string portNotOpened(std::string_view what, std::int32_t port, std::string_view baudText) {
    return std::string(what) + std::to_string(port) + " a " + std::string(baudText);
}

} // namespace

// Applies the new number, path and settings only on a closed port, then reopens it. The result is
// read from the open state alone, because the control reports no errors. A null control gives
// false, and an empty devicePath keeps the control's current path.
bool clsBCS::reopenPort(platform::SerialPortControl* port, std::int16_t comNumber, const std::string& devicePath,
                        std::string_view settings) {
    if (port == nullptr) return false;
    // Errors of the control are swallowed by the control itself; the outcome
    // is judged by the open state afterwards.
    if (port->PortOpen()) port->setPortOpen(false);
    port->setCommPort(comNumber);
    if (!devicePath.empty()) port->setDevicePath(devicePath);
    port->setSettings(settings);
    port->setOutBufferSize(kOutBufferBytes);
    port->setRThreshold(kReceiveThreshold);
    port->setPortOpen(true);
    (void)port->Input();
    platform::doEvents();
    return port->PortOpen();
}

// Set_Com is full settings such as "38400,n,8,1", and only its baud field reaches the bench.
// Returns "" on success or a message to show, and clears the label on every route.
std::string clsBCS::In_Link_ON(std::string_view Set_Com, bool boot_mode) {
    const std::string_view baudText = baudField(Set_Com);
    TIMEOUT_TX = kDefaultTimeoutTicks;
    std::string message;

    if (auto* carrier = bench()) {
        events().CollaudoLabel("In link: ...");
        message = carrier->ApriPorta();
        // The speed is set only when ApriPorta returned ""; if that setting fails, its message
        // replaces the empty one.
        if (message.empty() && !carrier->ImpostaUsartEUT(baudNumber(baudText), kBench9Bit, kBenchStopWords,
                                                         kBenchMaskStop, m_Protocollo_Start_Stop, boot_mode))
            message = "Banco Collaudo: Cambio interno velocita a " + std::string(baudText);
        events().CollaudoLogStatoAdd(message.empty(), "Banco Collaudo: Apertura porta a " + std::string(baudText));
        if (message.empty()) {
            events().CollaudoLabel("In link: 2sec...");
            carrier->SetPowerEUT(true);
            // The 2 s pause runs only on success, after the device has been powered.
            platform::pauseMs(kBenchPowerUpMs);
        }
    } else if (!m_TunnelTCPIP.Enabled) {
        // The tunnel connects per frame: nothing to open for it.
        events().CollaudoLabel("In link: ...");
        if (!reopenPort(controls_.m_Ser_BCS, Porta_Com, Porta_Com_Path, Set_Com))
            message = portNotOpened("Apertura COM", Porta_Com, baudText);
    }

    events().CollaudoLabel("");
    return message;
}

// On the bench, powers the device off and puts the USART back to boot mode at 38400 before
// closing. The returned message comes only from that USART step.
std::string clsBCS::In_Link_OFF() {
    std::string message;
    events().CollaudoLabel("In close: ...");
    if (auto* carrier = bench()) {
        carrier->SetPowerEUT(false);
        if (!carrier->ImpostaUsartEUT(kBootBaud, kBench9Bit, kBenchStopWords, kBenchMaskStop, m_Protocollo_Start_Stop,
                                      true))
            message = "Banco Collaudo: Chiusura porta a 38400 non effettutato";
        carrier->ChiudiPorta();
        platform::pauseMs(kBenchCloseMs);
    } else if (!m_TunnelTCPIP.Enabled && controls_.m_Ser_BCS != nullptr) {
        controls_.m_Ser_BCS->setPortOpen(false);
    }
    TIMEOUT_TX = kDefaultTimeoutTicks;
    In_Dwn_BCS = false;
    events().CollaudoLabel("");
    return message;
}

bool clsBCS::In_Link_STATUS() const {
    if (auto* carrier = bench()) return carrier->PortOpen();
    // The tunnel connects per frame, so it never reports an open link.
    if (m_TunnelTCPIP.Enabled) return false;
    return controls_.m_Ser_BCS != nullptr && controls_.m_Ser_BCS->PortOpen();
}

std::string clsBCS::ConvertiCambioVelocita(std::int16_t CambioVelocita) const {
    if (CambioVelocita < 0 || CambioVelocita >= static_cast<std::int16_t>(kBaudByIndex.size())) return "";
    return std::string(kBaudByIndex[static_cast<std::size_t>(CambioVelocita)]);
}

// 0 means keep the current speed. The bootloader is asked first, at the speed still in use, and
// the local side follows only after it acknowledges. For example, 5 sends field 4 and then reopens
// at "57600,n,8,1".
std::string clsBCS::In_Link_CambioVelocita(std::int16_t CambioVelocita) {
    if (CambioVelocita == 0) return "";
    const std::string baudText = ConvertiCambioVelocita(CambioVelocita);
    events().CollaudoLabel("In link: Cambio velocita a " + baudText + "...");

    // The bootloader numbers its speeds from 0 (4800).
    const bool acknowledged =
        exchangeBoot({devlink::kBootCmdSpeed, static_cast<std::uint8_t>(CambioVelocita - 1)}, devlink::kBootReplyAck);
    events().CollaudoLogStatoAdd(acknowledged, "Boot: attivazione cambio velocita a " + baudText);
    if (!acknowledged) return "Boot: attivazione cambio velocita a " + baudText + " non effettuata";

    if (auto* carrier = bench()) {
        const bool followed = carrier->ImpostaUsartEUT(baudNumber(baudText), kBench9Bit, kBenchStopWords,
                                                       kBenchMaskStop, m_Protocollo_Start_Stop, true);
        events().CollaudoLogStatoAdd(followed, "Banco Collaudo: Cambio interno velocita a " + baudText);
        if (!followed) return "Banco Collaudo: Cambio interno velocita a " + baudText + " non effettuato";
        return "";
    }
    if (m_TunnelTCPIP.Enabled) return "";
    // Settings are rebuilt from the table's baud text, not taken from the Set_Com that In_Link_ON
    // was given.
    if (!reopenPort(controls_.m_Ser_BCS, Porta_Com, Porta_Com_Path, baudText + std::string(kLineFormat)))
        return portNotOpened("Apertura COM", Porta_Com, baudText);
    return "";
}

// The USB control is reopened without a device path, and its error message uses only the baud
// field of Set_Com.
std::string clsBCS::USB_Link_ON(std::int16_t USB_Com, std::string_view Set_Com) {
    if (!reopenPort(controls_.m_Ser_USB, USB_Com, "", Set_Com))
        return portNotOpened("Apertura USB(COM)", USB_Com, baudField(Set_Com));
    return "";
}

std::string clsBCS::USB_Link_OFF() {
    if (controls_.m_Ser_USB != nullptr) controls_.m_Ser_USB->setPortOpen(false);
    m_Ser_USB_In_Dwn_TX = false;
    return "";
}

bool clsBCS::USB_Link_STATUS() const { return controls_.m_Ser_USB != nullptr && controls_.m_Ser_USB->PortOpen(); }

} // namespace tessaro
