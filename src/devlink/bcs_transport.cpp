// The frame transport of clsBCS: one exchange over the bench, the TCP tunnel
// or the device's serial port, and the receive and timer notifications that
// drive it.

#include "devlink/bcs_context.h"
#include "devlink/bench_carrier.h"
#include "devlink/clsBCS.h"
#include "devlink/frames.h"
#include "devlink/reply_parser.h"
#include "platform/event_pump.h"
#include "platform/serial_port.h"
#include "platform/socket_control.h"
#include "platform/timer_control.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tessaro {

namespace {

// The tunnel is reopened for every frame, this long after its last use, so
// the gateway has released the previous connection.
constexpr std::int64_t kTunnelReuseGapMs = 45;
constexpr std::int64_t kTunnelConnectMs = 2000;
// The tunnel's reply countdown (and its Multi485 pause) is this much longer
// than TIMEOUT_TX: the gateway adds its own latency.
constexpr std::int32_t kTunnelExtraTicks = 200;
// The countdown is counted in timer steps, not on a clock. Only a timer that
// stopped ticking could make it last forever, so a wait also ends once twice
// its nominal time and a second more have passed on the clock.
std::int64_t backstopFor(std::int32_t steps, std::int32_t stepMs) {
    return platform::tickMs() + 2 * static_cast<std::int64_t>(std::max(steps, 0)) * std::max(stepMs, 1) + 1000;
}

} // namespace

bool clsBCS::Invia_Ricevi(std::string_view frame, std::int16_t NumDati_Attesi) {
    Abort = false;
    transport_.m_RispostaOK = false;
    transport_.m_ContaTimeout = 0;
    transport_.m_BufferRx.clear();

    bool result = false;
    if (devlink::bcsProcessContext().benchCarrier != nullptr) {
        result = exchangeOverBench(frame, NumDati_Attesi);
    } else if (auto* timer = controls_.m_Timer_BCS) {
        const std::int32_t tick = std::max(Timer_Tick_ms, 1);
        if (timer->Interval() != tick) {
            timer->setEnabled(false);
            timer->setInterval(tick);
        }
        timer->setEnabled(true);
        if (m_TunnelTCPIP.Enabled && controls_.m_TunnelTCPIP_Winsock != nullptr)
            result = exchangeOverTunnel(frame);
        else
            result = exchangeOverSerial(frame);
    }

    transport_.m_TipoRispostaBoot = devlink::kBootReplySerial;
    In_Dwn_TX = false;
    if (controls_.m_Timer_BCS != nullptr) controls_.m_Timer_BCS->setEnabled(false);
    return result;
}

bool clsBCS::exchangeOverBench(std::string_view frame, std::int16_t NumDati_Attesi) {
    std::string reply;
    std::int32_t count = 0;
    if (!devlink::bcsProcessContext().benchCarrier->SendUsartTxRx(std::string(frame), reply, TIMEOUT_TX, count,
                                                                   NumDati_Attesi))
        return false;
    Ricevi_Frame(reply);
    return transport_.m_RispostaOK;
}

void clsBCS::closeTunnel() {
    controls_.m_TunnelTCPIP_Winsock->Close();
    m_TunnelTCPIP.TickCount = platform::tickMs();
}

bool clsBCS::exchangeOverTunnel(std::string_view frame) {
    auto* socket = controls_.m_TunnelTCPIP_Winsock;
    socket->setTag("");
    socket->Close();
    const std::int64_t reuseAt = m_TunnelTCPIP.TickCount + kTunnelReuseGapMs;
    platform::pauseMs(reuseAt - platform::tickMs());

    socket->setRemoteHost(m_TunnelTCPIP.IP);
    socket->setRemotePort(m_TunnelTCPIP.PORTA);
    socket->Connect();
    // A socket in its error state will not connect any more: stop waiting then.
    platform::waitUntil(
        [socket] {
            const auto state = socket->State();
            return state == platform::SocketState::Connected || state == platform::SocketState::Error;
        },
        kTunnelConnectMs);
    if (socket->State() != platform::SocketState::Connected) {
        if (socket->State() == platform::SocketState::Error &&
            socket->Tag() == std::to_string(platform::SocketError::ConnectionRefused))
            closeTunnel();
        return false;
    }

    const auto countdown = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{TIMEOUT_TX} + kTunnelExtraTicks, std::numeric_limits<std::int32_t>::max()));
    transport_.m_ContaTimeout = countdown;
    socket->SendData(m_TunnelTCPIP.Comando + std::string(frame));

    if (m_Multi485.Enabled) {
        platform::pauseMs(countdown);
        transport_.m_RispostaOK = true;
    } else {
        const std::int64_t backstop = backstopFor(countdown, Timer_Tick_ms);
        platform::doEvents();
        bool inTime = true;
        while (!transport_.m_RispostaOK) {
            if (transport_.m_ContaTimeout <= 0 || Abort || !inTime) {
                closeTunnel();
                Abort = false;
                return false;
            }
            inTime = platform::waitForEvent(backstop);
        }
    }
    // The socket control stays handed over for the next frame; only this
    // connection ends.
    closeTunnel();
    return transport_.m_RispostaOK;
}

bool clsBCS::exchangeOverSerial(std::string_view frame) {
    auto* port = controls_.m_Ser_BCS;
    if (port == nullptr) return false;
    transport_.m_ContaTimeout = TIMEOUT_TX;
    In_Dwn_TX = true;
    if (port->PortOpen()) port->Output(frame);

    if (m_Multi485.Enabled) {
        platform::pauseMs(TIMEOUT_TX);
        transport_.m_RispostaOK = true;
        return true;
    }
    // Pump, then look at the flags; between looks, block until the next
    // event (a chunk, a timer step, a host's handler) changes something.
    const std::int64_t backstop = backstopFor(TIMEOUT_TX, Timer_Tick_ms);
    platform::doEvents();
    bool inTime = true;
    while (true) {
        // A countdown below zero (a negative TIMEOUT_TX) has run out as well.
        if (transport_.m_ContaTimeout <= 0 || !In_Dwn_TX || Abort || !inTime) {
            Abort = false;
            return false;
        }
        if (transport_.m_RispostaOK) return true;
        inTime = platform::waitForEvent(backstop);
    }
}

bool clsBCS::exchangeBoot(std::initializer_list<std::uint8_t> fields, std::int16_t replyKind) {
    const std::vector<std::uint8_t> plainFields(fields);
    const std::string wire = devlink::Impacchetta_Boot(devlink::bootPlainFrame(plainFields), markers());
    transport_.m_RispostaAttesa.clear();
    transport_.m_TipoRispostaBoot = replyKind;
    // The bench waits for at least the status pair of a bootloader reply.
    constexpr std::int16_t kBootReplyBytes = 2;
    return Invia_Ricevi(wire, kBootReplyBytes);
}

void clsBCS::Ricevi_Frame(std::string_view chunk) {
    const auto effect = devlink::Ricevi_Frame(transport_, markers(), chunk);
    if (effect.serialBytes) std::copy(effect.serialBytes->begin(), effect.serialBytes->end(), identity_.m_SerialeBytes.begin());
    if (effect.resetFlashSum) check_flash = 0;
}

void clsBCS::Ricevi_Modbus(std::string_view chunk) { devlink::Ricevi_Modbus(transport_, modbus_, chunk); }

void clsBCS::onDevicePortReceive() {
    const std::string chunk = controls_.m_Ser_BCS->Input();
    if (modbus_.m_AscoltoModbus)
        Ricevi_Modbus(chunk);
    else
        Ricevi_Frame(chunk);
}

void clsBCS::onReplyTimerTick() {
    if (transport_.m_ContaTimeout <= 0) return;
    const std::int32_t step = std::max<std::int32_t>(m_Step_Timeout, 1);
    transport_.m_ContaTimeout = std::max(transport_.m_ContaTimeout - step, 0);
}

} // namespace tessaro
