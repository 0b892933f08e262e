// clsBCS as an object: creation, destruction, the shared context, control
// hand-over and the board beep.

#include "devlink/bcs_context.h"
#include "devlink/beeper.h"
#include "devlink/clsBCS.h"
#include "platform/event_pump.h"
#include "platform/serial_port.h"
#include "platform/socket_control.h"
#include "platform/timer_control.h"

namespace tessaro {

namespace {

constexpr int kGoodBeepHz = 2000;
constexpr int kGoodBeepMs = 100;
constexpr int kGoodBeepPauseMs = 100;
constexpr int kBadBeepHz = 500;
constexpr int kBadBeepMs = 1000;

} // namespace

clsBCS::clsBCS() { identity_.m_OrdineSeriale = devlink::kSerialOrder; }

clsBCS::~clsBCS() {
    // The controls belong to the host and outlive us: make sure none of their
    // notifications reaches a destroyed object.
    Ser_BCS(nullptr);
    Timer_BCS(nullptr);
    Ser_USB(nullptr);
    Timer_USB(nullptr);
    TunnelTCPIP_Winsock(nullptr);
    TCPTest_Winsock(nullptr);
    UDPTest_Winsock(nullptr);
}

clsBCSEvents& clsBCS::events() {
    static clsBCSEvents none;
    return events_ != nullptr ? *events_ : none;
}

clsBancoTest* clsBCS::BancoTest() const { return devlink::bcsProcessContext().bancoTest; }

void clsBCS::set_BancoTest(clsBancoTest* bench) {
    auto& context = devlink::bcsProcessContext();
    context.bancoTest = bench;
    // The bench subsystem records how the link reaches this bench; until it
    // does, no bench can exist to be set.
    if (bench == nullptr) context.benchCarrier = nullptr;
}

void clsBCS::Inizializza(ombrino::clsPercorsi* Percorsi, std::string strPath, std::string strTitle, bool nobeep) {
    auto& context = devlink::bcsProcessContext();
    context.percorsi = Percorsi;
    context.appPath = std::move(strPath);
    context.appTitle = std::move(strTitle);
    m_NoBeep = nobeep;
}

std::string clsBCS::messageTitle() const { return devlink::bcsProcessContext().appTitle; }

void clsBCS::Ser_BCS(platform::SerialPortControl* control) {
    if (controls_.m_Ser_BCS != nullptr) controls_.m_Ser_BCS->setOnComm({});
    controls_.m_Ser_BCS = control;
    if (control != nullptr) control->setOnComm([this] { onDevicePortReceive(); });
}

void clsBCS::Timer_BCS(platform::TimerControl* control) {
    if (controls_.m_Timer_BCS != nullptr) controls_.m_Timer_BCS->setOnTimer({});
    controls_.m_Timer_BCS = control;
    if (control != nullptr) control->setOnTimer([this] { onReplyTimerTick(); });
}

// The USB link's receive and timer handlers belong to the WiFi module
// commands, which attach them when they arrive.
void clsBCS::Ser_USB(platform::SerialPortControl* control) { controls_.m_Ser_USB = control; }

void clsBCS::Timer_USB(platform::TimerControl* control) { controls_.m_Timer_USB = control; }

void clsBCS::TunnelTCPIP_Winsock(platform::SocketControl* control) {
    if (auto* old = controls_.m_TunnelTCPIP_Winsock) {
        old->setOnDataArrival({});
        old->setOnError({});
    }
    controls_.m_TunnelTCPIP_Winsock = control;
    if (control == nullptr) return;
    // Tunnel data replaces the receive buffer; it is not parsed (a tunnelled
    // exchange waits for its time-out unless Multi485 skips the wait).
    control->setOnDataArrival([this, control](std::int32_t) { transport_.m_BufferRx = control->GetData(); });
    // A refused connection is marked so the carrier can close cleanly.
    control->setOnError([control](std::int32_t number, const std::string&) {
        if (number == platform::SocketError::ConnectionRefused) control->setTag(std::to_string(number));
    });
}

// The echo tests attach their own handlers to these sockets.
void clsBCS::TCPTest_Winsock(platform::SocketControl* control) { controls_.m_TCPTest_Winsock = control; }

void clsBCS::UDPTest_Winsock(platform::SocketControl* control) { controls_.m_UDPTest_Winsock = control; }

void clsBCS::BEEP_Scheda(bool stato) {
    if (m_NoBeep) return;
    if (stato) {
        devlink::beep(kGoodBeepHz, kGoodBeepMs);
        platform::pauseMs(kGoodBeepPauseMs);
        devlink::beep(kGoodBeepHz, kGoodBeepMs);
    } else {
        devlink::beep(kBadBeepHz, kBadBeepMs);
    }
}

} // namespace tessaro
