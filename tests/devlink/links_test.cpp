// The device link, the USB link and the bootloader's speed change: every
// message, on the fake serial control with the device model, and through a
// recording bench.

#include "devlink/bcs_internals.h"
#include "devlink/bench_carrier.h"
#include "devlink/clsBCS.h"
#include "devlink/frames.h"
#include "fake_link_fixture.h"

#include <gtest/gtest.h>

namespace dl = tessaro::devlink;
namespace pf = tessaro::platform::fakes;
using tessaro::platform::PortError;
using Internals = dl::BcsInternals;

namespace {

// Every event as "Name:args".
struct EventLog : tessaro::clsBCSEvents {
    // Event lines in arrival order; a label with empty text is kept as a bare "Label:".
    std::vector<std::string> lines;
    void CollaudoLabel(const std::string& testo) override { lines.push_back("Label:" + testo); }
    void CollaudoLogStatoAdd(bool stato, const std::string& testo) override {
        lines.push_back(std::string(stato ? "Pass:" : "Fail:") + testo);
    }
};

using Lines = std::vector<std::string>;

class Links : public FakeLinkTest {
protected:
    pf::FakeSerialPort usb;
    EventLog events;

    void SetUp() override {
        FakeLinkTest::SetUp();
        bcs.setEvents(&events);
        bcs.Ser_USB(&usb);
        // COM 5 is the number that appears in the opening-failure messages below.
        bcs.Porta_Com = 5;
    }
    // usb is a member of this class and is destroyed before the base class's clsBCS, so the
    // pointer to it is cleared first.
    void TearDown() override { bcs.Ser_USB(nullptr); }

    // The speed request exactly as the bootloader receives it under protocol 0, so scripted
    // exchanges can match it byte for byte.
    static std::string speedFrame(std::uint8_t argument) {
        const std::vector<std::uint8_t> fields{dl::kBootCmdSpeed, argument};
        return dl::Impacchetta_Boot(dl::bootPlainFrame(fields), dl::kMarkersProtocol0);
    }
    // A speed reply with a status byte: 1 means the change was accepted, and 0 means it was
    // refused.
    static std::string ack(std::uint8_t status = 1) {
        const std::vector<std::uint8_t> fields{dl::kBootCmdSpeed, status};
        return dl::bootReplyFrame(fields, dl::kMarkersProtocol0);
    }
};

TEST_F(Links, OpeningSetsUpThePortAndReopensAnOpenOne) {
    // A timeout other than the default is set first, to show that opening resets it to 200.
    bcs.TIMEOUT_TX = 999;
    EXPECT_EQ(bcs.In_Link_ON("38400,n,8,1", true), "");
    // Opening shows a progress label and then clears it with an empty one.
    EXPECT_EQ(events.lines, (Lines{"Label:In link: ...", "Label:"}));
    EXPECT_TRUE(port.PortOpen());
    EXPECT_TRUE(bcs.In_Link_STATUS());
    EXPECT_EQ(port.CommPort(), 5);
    EXPECT_EQ(port.Settings(), "38400,n,8,1");
    EXPECT_EQ(port.OutBufferSize(), 3000);
    EXPECT_EQ(port.RThreshold(), 1);
    EXPECT_EQ(bcs.TIMEOUT_TX, 200);

    // Opening a port that is already open opens it again with the new settings instead of keeping
    // the old ones.
    EXPECT_EQ(bcs.In_Link_ON("115200,n,8,1"), "");
    EXPECT_EQ(port.opens(), 2);
    EXPECT_EQ(port.lineSettings().baud, 115200);
}

TEST_F(Links, DefaultSettingsAreTheBootloaderLink) {
    EXPECT_EQ(bcs.In_Link_ON(), "");
    EXPECT_EQ(port.Settings(), "38400,n,8,1");
}

TEST_F(Links, DevicePathStandsInForTheComNumber) {
    bcs.Porta_Com_Path = "/dev/serial/by-id/adapter";
    EXPECT_EQ(bcs.In_Link_ON(), "");
    EXPECT_EQ(port.DevicePath(), "/dev/serial/by-id/adapter");
}

TEST_F(Links, PortThatDoesNotOpen) {
    port.setOpenFailure(PortError{PortError::Kind::Busy, "/dev/ttyUSB4", "Device or resource busy"});
    // The failure message names the COM number and the baud taken from the settings text.
    EXPECT_EQ(bcs.In_Link_ON("38400,n,8,1"), "Apertura COM5 a 38400");
    EXPECT_EQ(bcs.In_Link_ON("115200,n,8,1"), "Apertura COM5 a 115200");
    EXPECT_FALSE(bcs.In_Link_STATUS());

    // A clsBCS with no serial control attached fails with the same message and stays closed.
    tessaro::clsBCS noPort;
    noPort.Porta_Com = 2;
    EXPECT_EQ(noPort.In_Link_ON(), "Apertura COM2 a 38400");
    EXPECT_FALSE(noPort.In_Link_STATUS());
}

TEST_F(Links, TunnelHasNothingToOpen) {
    bcs.TunnelTCPIP().Enabled = true;
    // With the tunnel enabled nothing is opened and only the clearing label appears; the link
    // still reports closed.
    EXPECT_EQ(bcs.In_Link_ON(), "");
    EXPECT_EQ(events.lines, (Lines{"Label:"}));
    EXPECT_EQ(port.opens(), 0);
    EXPECT_FALSE(bcs.In_Link_STATUS());
    EXPECT_EQ(bcs.In_Link_OFF(), "");
}

TEST_F(Links, ClosingEndsDownloadStateAndRestoresTheTimeOut) {
    ASSERT_EQ(bcs.In_Link_ON(), "");
    events.lines.clear();
    bcs.In_Dwn_BCS = true;
    bcs.TIMEOUT_TX = 1000;
    EXPECT_EQ(bcs.In_Link_OFF(), "");
    EXPECT_EQ(events.lines, (Lines{"Label:In close: ...", "Label:"}));
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(bcs.In_Dwn_BCS);
    EXPECT_EQ(bcs.TIMEOUT_TX, 200);
    // Closing twice, or closing with no serial control attached, is not an error.
    EXPECT_EQ(bcs.In_Link_OFF(), "") << "an already closed port";

    tessaro::clsBCS noPort;
    EXPECT_EQ(noPort.In_Link_OFF(), "");
}

TEST_F(Links, SpeedIndexTable) {
    const std::pair<std::int16_t, const char*> table[] = {{0, ""},      {1, "4800"},  {2, "9600"},   {3, "19200"},
                                                          {4, "38400"}, {5, "57600"}, {6, "115200"}, {7, ""},
                                                          {-1, ""},     {100, ""}};
    // Only indexes 1 to 6 map to a speed; 0, 7, negative and large values all give empty text.
    for (auto [index, text] : table) EXPECT_EQ(bcs.ConvertiCambioVelocita(index), text) << index;
}

TEST_F(Links, SpeedIndexZeroSendsNothing) {
    ASSERT_EQ(bcs.In_Link_ON(), "");
    events.lines.clear();
    EXPECT_EQ(bcs.In_Link_CambioVelocita(0), "");
    // Index 0 does nothing: no frame goes out and no event is raised.
    EXPECT_TRUE(port.written().empty());
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(Links, SpeedChangeWithTheDeviceThenAnExchangeAtTheNewSpeed) {
    withDevice();
    ASSERT_EQ(bcs.In_Link_ON("38400,n,8,1", true), "");
    events.lines.clear();
    EXPECT_EQ(bcs.In_Link_CambioVelocita(6), "");
    EXPECT_EQ(events.lines, (Lines{"Label:In link: Cambio velocita a 115200...",
                                   "Pass:Boot: attivazione cambio velocita a 115200"}));
    EXPECT_EQ(port.Settings(), "115200,n,8,1");
    // The model at the far end switched speed too, which is why the next exchange works at 115200.
    EXPECT_EQ(model->baud(), 115200);
    EXPECT_TRUE(Internals::exchangeBoot(bcs, {dl::kBootCmdProgramming, 0}, dl::kBootReplySerial));
}

TEST_F(Links, SpeedIndexFourAsksForArgumentThree) {
    ASSERT_EQ(bcs.In_Link_ON("9600,n,8,1"), "");
    // The bootloader argument is the index minus one: index 4 sends 3 here, and indexes 5 and 6
    // send 4 and 5 in the other tests.
    port.expect(speedFrame(3), {ack()});
    EXPECT_EQ(bcs.In_Link_CambioVelocita(4), "");
    EXPECT_EQ(port.Settings(), "38400,n,8,1");
    // An empty verify result means the scripted frame was written as expected.
    EXPECT_EQ(port.verify(), "");
}

TEST_F(Links, SpeedChangeRefusedOrUnanswered) {
    ASSERT_EQ(bcs.In_Link_ON(), "");
    // A refusal and a missing reply end the same way: the same message, a Fail event, and the link
    // left at 38400.
    for (auto reply : {std::vector<std::string>{ack(0)}, std::vector<std::string>{}}) {
        events.lines.clear();
        port.expect(speedFrame(5), reply);
        EXPECT_EQ(bcs.In_Link_CambioVelocita(6), "Boot: attivazione cambio velocita a 115200 non effettuata");
        EXPECT_EQ(events.lines, (Lines{"Label:In link: Cambio velocita a 115200...",
                                       "Fail:Boot: attivazione cambio velocita a 115200"}));
        EXPECT_EQ(port.Settings(), "38400,n,8,1") << "the link keeps its speed";
    }
    EXPECT_EQ(port.verify(), "");
}

TEST_F(Links, PortThatDoesNotReopenAfterTheSpeedChange) {
    ASSERT_EQ(bcs.In_Link_ON(), "");
    port.expect(speedFrame(4), {ack()});
    port.setOpenFailure(PortError{PortError::Kind::NoSuchDevice, "/dev/ttyUSB4", "No such file or directory"});
    // The device accepted the change, but the port fails to reopen at 57600, so the opening
    // message is returned.
    EXPECT_EQ(bcs.In_Link_CambioVelocita(5), "Apertura COM5 a 57600");
}

TEST_F(Links, SpeedChangeThroughTheTunnelKeepsThePortAlone) {
    bcs.TunnelTCPIP().Enabled = true; // no tunnel socket handed over: the serial carrier runs
    ASSERT_EQ(bcs.In_Link_ON(), "");
    // Opening with the tunnel enabled left the port closed, so it is marked open by hand so that
    // the speed frame can go out on it.
    port.setRThreshold(1);
    port.setPortOpen(true);
    port.expect(speedFrame(5), {ack()});
    EXPECT_EQ(bcs.In_Link_CambioVelocita(6), "");
    EXPECT_EQ(port.opens(), 1);
}

TEST_F(Links, UsbLink) {
    // Set by hand so the test can see USB_Link_OFF clear it.
    bcs.m_Ser_USB_In_Dwn_TX = true;
    EXPECT_EQ(bcs.USB_Link_ON(7, "9600,n,8,1"), "");
    EXPECT_TRUE(bcs.USB_Link_STATUS());
    EXPECT_EQ(usb.CommPort(), 7);
    EXPECT_EQ(usb.Settings(), "9600,n,8,1");
    EXPECT_EQ(usb.OutBufferSize(), 3000);
    EXPECT_EQ(usb.RThreshold(), 1);
    EXPECT_FALSE(port.PortOpen()) << "the device link is another port";
    // Without settings, the USB link opens at 38400 baud.
    EXPECT_EQ(bcs.USB_Link_ON(7), "");
    EXPECT_EQ(usb.Settings(), "38400,n,8,1");
    EXPECT_EQ(bcs.USB_Link_OFF(), "");
    EXPECT_FALSE(bcs.USB_Link_STATUS());
    EXPECT_FALSE(bcs.m_Ser_USB_In_Dwn_TX);
    // None of the USB link calls raise any event.
    EXPECT_TRUE(events.lines.empty());

    usb.setOpenFailure(PortError{PortError::Kind::PermissionDenied, "/dev/ttyUSB6", "Permission denied"});
    // The USB failure message names the port as USB(COM) with its number and baud.
    EXPECT_EQ(bcs.USB_Link_ON(7, "9600,n,8,1"), "Apertura USB(COM)7 a 9600");

    tessaro::clsBCS noUsb;
    EXPECT_EQ(noUsb.USB_Link_ON(3), "Apertura USB(COM)3 a 38400");
    EXPECT_FALSE(noUsb.USB_Link_STATUS());
    EXPECT_EQ(noUsb.USB_Link_OFF(), "");
}

// A bench that records its calls and answers as told.
struct RecordingBench : dl::BenchCarrier {
    // An empty openMessage makes ApriPorta succeed and mark the port open; any other text is
    // returned as the failure.
    std::string openMessage;
    bool usartOk = true;
    bool portOpen = false;
    std::string reply;
    bool relayOk = true;
    std::vector<std::string> calls;

    std::string ApriPorta() override {
        calls.push_back("ApriPorta");
        portOpen = openMessage.empty();
        return openMessage;
    }
    void ChiudiPorta() override {
        calls.push_back("ChiudiPorta");
        portOpen = false;
    }
    bool PortOpen() override { return portOpen; }
    bool ImpostaUsartEUT(std::int32_t Baud, bool Is9Bit, std::int32_t NumWordStopRX, std::int32_t MaskStop,
                         std::int16_t protocol, bool bootMode) override {
        calls.push_back("ImpostaUsartEUT " + std::to_string(Baud) + (Is9Bit ? " 9" : " 8") + " " +
                        std::to_string(NumWordStopRX) + " " + std::to_string(MaskStop) + " P" +
                        std::to_string(protocol) + (bootMode ? " boot" : " app"));
        return usartOk;
    }
    bool SetPowerEUT(bool on) override {
        calls.push_back(on ? "SetPowerEUT on" : "SetPowerEUT off");
        return true;
    }
    bool SendUsartTxRx(const std::string& tx, std::string& rx, std::int32_t timeout, std::int32_t& count,
                       std::int16_t expected) override {
        // Records the frame length, timeout and expected count, then returns the prepared reply
        // whatever frame was sent.
        calls.push_back("SendUsartTxRx " + std::to_string(tx.size()) + " " + std::to_string(timeout) + " " +
                        std::to_string(expected));
        rx = reply;
        count = static_cast<std::int32_t>(reply.size());
        return relayOk;
    }
};

class BenchLinks : public Links {
protected:
    RecordingBench bench;
    void SetUp() override {
        Links::SetUp();
        // The bench carrier is set through the internals, so TearDown clears it again before the
        // bench member is destroyed.
        Internals::setBenchCarrier(&bench);
    }
    void TearDown() override {
        Internals::setBenchCarrier(nullptr);
        Links::TearDown();
    }
};

TEST_F(BenchLinks, OpeningPowersTheDeviceAndWaitsForItToStart) {
    bcs.set_Protocollo_Start_Stop(1);
    EXPECT_EQ(bcs.In_Link_ON("57600,n,8,1", true), "");
    // Bench opening order: open the bench port, set the USART to 57600 with 8 data bits, protocol
    // 1 and boot mode, then power the device on.
    EXPECT_EQ(bench.calls, (Lines{"ApriPorta", "ImpostaUsartEUT 57600 8 0 255 P1 boot", "SetPowerEUT on"}));
    EXPECT_EQ(events.lines, (Lines{"Label:In link: ...", "Pass:Banco Collaudo: Apertura porta a 57600",
                                   "Label:In link: 2sec...", "Label:"}));
    // The fake clock shows the two-second wait after power-on before the link counts as open.
    EXPECT_EQ(clock.nowMs(), 2000);
    EXPECT_TRUE(bcs.In_Link_STATUS());
    EXPECT_EQ(port.opens(), 0) << "the device's own port is not used";
}

TEST_F(BenchLinks, OpeningFailures) {
    bench.openMessage = "Porta COM 9 banco occupata o non disponibile";
    EXPECT_EQ(bcs.In_Link_ON(), "Porta COM 9 banco occupata o non disponibile");
    // When the bench port fails, its message is returned unchanged and nothing else is called.
    EXPECT_EQ(events.lines, (Lines{"Label:In link: ...", "Fail:Banco Collaudo: Apertura porta a 38400", "Label:"}));
    EXPECT_EQ(bench.calls, (Lines{"ApriPorta"}));

    bench.openMessage.clear();
    bench.usartOk = false;
    bench.calls.clear();
    EXPECT_EQ(bcs.In_Link_ON(), "Banco Collaudo: Cambio interno velocita a 38400");
    // Without the boot flag, the USART is set to application mode with protocol 0; when that
    // fails, power is never switched on and no time passes.
    EXPECT_EQ(bench.calls, (Lines{"ApriPorta", "ImpostaUsartEUT 38400 8 0 255 P0 app"}));
    EXPECT_EQ(clock.nowMs(), 0);
}

TEST_F(BenchLinks, ClosingPowersOffAndReturnsTheLineTo38400) {
    bcs.set_Protocollo_Start_Stop(1);
    bcs.In_Dwn_BCS = true;
    EXPECT_EQ(bcs.In_Link_OFF(), "");
    // Closing runs the opening steps in reverse: power off, USART back to 38400, then the port,
    // with 500 ms passing on the fake clock.
    EXPECT_EQ(bench.calls, (Lines{"SetPowerEUT off", "ImpostaUsartEUT 38400 8 0 255 P1 boot", "ChiudiPorta"}));
    EXPECT_EQ(clock.nowMs(), 500);
    EXPECT_FALSE(bcs.In_Dwn_BCS);

    bench.usartOk = false;
    EXPECT_EQ(bcs.In_Link_OFF(), "Banco Collaudo: Chiusura porta a 38400 non effettutato");
}

TEST_F(BenchLinks, ExchangesGoThroughTheRelay) {
    bench.reply = ack();
    bcs.TIMEOUT_TX = 321;
    EXPECT_EQ(bcs.In_Link_CambioVelocita(6), "");
    // The eight-byte speed frame goes through the relay with TIMEOUT_TX passed as it is and an
    // expected count of 2, and then the bench USART follows to 115200.
    EXPECT_EQ(bench.calls, (Lines{"SendUsartTxRx 8 321 2", "ImpostaUsartEUT 115200 8 0 255 P0 boot"}));
    EXPECT_EQ(events.lines.back(), "Pass:Banco Collaudo: Cambio interno velocita a 115200");
    // Nothing is written to the device's own serial control.
    EXPECT_TRUE(port.written().empty());

    bench.usartOk = false;
    // A failed USART change after an accepted reply gives the bench's message; a relay failure or
    // a refusal gives the bootloader's message.
    EXPECT_EQ(bcs.In_Link_CambioVelocita(6), "Banco Collaudo: Cambio interno velocita a 115200 non effettuato");
    EXPECT_EQ(events.lines.back(), "Fail:Banco Collaudo: Cambio interno velocita a 115200");

    bench.relayOk = false;
    EXPECT_EQ(bcs.In_Link_CambioVelocita(6), "Boot: attivazione cambio velocita a 115200 non effettuata");
    bench.relayOk = true;
    bench.reply = ack(0);
    EXPECT_EQ(bcs.In_Link_CambioVelocita(6), "Boot: attivazione cambio velocita a 115200 non effettuata");
}

} // namespace
