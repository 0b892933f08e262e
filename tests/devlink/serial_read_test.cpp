// The board serial number on clsBCS: typed and decoded, and read from the
// bootloader over the fake line with the device model, with restart, speed
// change and multi-drop operation.

#include "devlink/clsBCS.h"
#include "devlink/bcs_internals.h"
#include "devtest/bcs_events_recorder.h"
#include "devtest/device_kinds.h"
#include "fake_link_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ds = tessaro::devsim;

namespace {

// Boot date 15/03/24, progressive 000123, model 210033.
const std::string kValidSerial = "48553778454531392528";
// Twenty '#' characters: the serial text a read reports when it succeeds but the number does not
// decode, or when multi-drop is on.
const std::string kPlaceholder(20, '#');
const std::string kNotRead = "Boot: serial number non letto";
const std::string kNoRestart = "Riavvio software non eseguito. Procedere manualmente.";

// Fixture over the fake line. The object under test reports to an EventsRecorder, whose labels,
// failures, serials, lookups and infos the tests count, and whose present, found and modelName
// fields supply the host's answer to a model lookup.
class SerialRead : public FakeLinkTest {
protected:
    void SetUp() override {
        FakeLinkTest::SetUp();
        bcs.setEvents(&events);
        bcs.Porta_Com = 2;
    }

    // startInApplication makes the device model start in its application, so a read has to restart
    // it into the bootloader first.
    void withDevice(std::string serial = kValidSerial, bool startInApplication = false) {
        ds::DeviceOptions o;
        o.serialNumber = std::move(serial);
        o.startInApplication = startInApplication;
        FakeLinkTest::withDevice(std::move(o));
    }

    // Clears the output string first, so a failed read is seen as an empty serial. A speed code
    // such as 6 switches the rate before the read (115200 baud in SpeedChangeBeforeTheRead), and
    // the final false leaves the link open.
    std::string read(std::int16_t speed = 0) {
        serial.clear();
        return bcs.leggi_serial_number(1, speed, serial, false);
    }

    long count(const std::string& label) const { return std::count(events.labels.begin(), events.labels.end(), label); }

    EventsRecorder events;
    std::string serial;
};

TEST_F(SerialRead, TypedSerialNumberWithTheHostsModelLookup) {
    events.modelName = "Sensore 33";
    events.present = events.found = true;
    std::string typed = kValidSerial;
    EXPECT_EQ(bcs.elabora_serial_number(typed), "");
    EXPECT_EQ(bcs.Scheda_data_boot(), "15/03/24");
    EXPECT_EQ(bcs.Scheda_Numero_prog(), "000123");
    EXPECT_EQ(bcs.Scheda_Modello(), "210033");
    EXPECT_EQ(bcs.Scheda_NomeSk(), "Sensore 33");
    EXPECT_EQ(events.lookups, std::vector<std::string>{"210033"});

    // A handler that sets only Scheda_Presente has not found the model.
    events.found = false;
    EXPECT_EQ(bcs.elabora_serial_number(typed), "Riferimento database serial number '" + kValidSerial + "' non trovato");
    // A failed lookup also clears the board name set by the call before.
    EXPECT_EQ(bcs.Scheda_NomeSk(), "");
}

TEST_F(SerialRead, TypedSerialNumberFailures) {
    events.present = events.found = true;
    // Lengths 19, 21 and 0 are all refused before decoding, so no model lookup is made.
    for (std::string typed : {kValidSerial.substr(0, 19), kValidSerial + "1", std::string()}) {
        EXPECT_EQ(bcs.elabora_serial_number(typed), "Lunghezza serial number non valida") << typed;
    }
    EXPECT_TRUE(events.lookups.empty()) << "no lookup for a bad length";
    std::string wrongCheck = kValidSerial;
    wrongCheck[19] = '9';
    EXPECT_EQ(bcs.elabora_serial_number(wrongCheck), "Verifica serial number fallita");
    // The decoded fields are cleared before decoding, so a failed check leaves no model from the
    // previous call.
    EXPECT_EQ(bcs.Scheda_Modello(), "") << "cleared before decoding";
    // Bytes 0xff are not digits but still decode; only the check fails, and again no lookup is
    // made.
    std::string notDigits(20, '\xff');
    EXPECT_EQ(bcs.elabora_serial_number(notDigits), "Verifica serial number fallita");
    EXPECT_TRUE(events.lookups.empty());

    // The allowed-model list refuses a model it does not hold.
    bcs.set_ModelliAmmessi({"999999,01/01/2020"});
    std::string valid = kValidSerial;
    const std::string refusal = "Verifica serial number fallita\r\n-R:\"210033\"\r\n-W:\"999999\"";
    EXPECT_EQ(bcs.elabora_serial_number(valid), refusal);
    // The refusal text is both returned and passed to the host as an info message.
    EXPECT_EQ(events.infos, std::vector<std::string>{refusal});
    // A second entry for the board's own model, valid from its boot date, lets the same number
    // through.
    bcs.set_ModelliAmmessi({"999999,01/01/2020", "210033,15/03/2024"});
    EXPECT_EQ(bcs.elabora_serial_number(valid), "");
}

TEST_F(SerialRead, ReadFromTheBootloader) {
    withDevice();
    EXPECT_EQ(read(), "");
    EXPECT_EQ(serial, kValidSerial);
    EXPECT_EQ(events.serials, std::vector<std::string>{kValidSerial});
    EXPECT_EQ(bcs.Scheda_Modello(), "210033");
    // A read that passes false as its last argument leaves the port open; passing true closes it
    // afterwards.
    EXPECT_TRUE(bcs.In_Link_STATUS()) << "the link stays open for the download";
    EXPECT_EQ(count("SN..."), 1);
    EXPECT_EQ(events.labels.back(), "");

    // chiudi_com closes it.
    EXPECT_EQ(bcs.leggi_serial_number(1, 0, serial, true), "");
    EXPECT_FALSE(bcs.In_Link_STATUS());
}

TEST_F(SerialRead, UndecodableOrMultiDropSerialIsThePlaceholder) {
    // The device reports a serial that does not decode: the read still succeeds, but the
    // placeholder is reported.
    withDevice("SIM0000000000000001A");
    EXPECT_EQ(read(), "") << "a serial that does not decode is no failure of the read";
    EXPECT_EQ(serial, kPlaceholder);

    withDevice();
    // With multi-drop on, even a valid serial is reported as the placeholder.
    bcs.Multi485().Enabled = true;
    EXPECT_EQ(read(), "");
    EXPECT_EQ(serial, kPlaceholder);
    EXPECT_EQ(events.serials.back(), kPlaceholder);
}

TEST_F(SerialRead, SpeedChangeBeforeTheRead) {
    withDevice();
    EXPECT_EQ(read(6), "");
    EXPECT_EQ(serial, kValidSerial);
    EXPECT_EQ(model->baud(), 115200);
}

TEST_F(SerialRead, NoReplyFailsAfterTwoAttemptsAndOneRetry) {
    ds::DeviceOptions o;
    o.serialNumber = kValidSerial;
    // dropReply = 1 drops only the first reply, so the first attempt fails and records one failure
    // while the read as a whole succeeds.
    o.dropReply = 1;
    FakeLinkTest::withDevice(o);
    EXPECT_EQ(read(), "") << "the second attempt gets its reply";
    EXPECT_EQ(events.failures, std::vector<std::string>{kNotRead});

    events.failures.clear();
    // With the device gone, every attempt fails: two attempts, then a retry with two more.
    wire.reset();  // nothing answers
    const std::int64_t before = elapsed();
    EXPECT_EQ(read(), kNotRead);
    EXPECT_EQ(events.failures.size(), 4u) << "two attempts, twice";
    EXPECT_EQ(serial, "");
    // The lower bound adds four 2000 ms time-outs, two 500 ms gaps and one 1000 ms gap: at least
    // 10000 ms.
    EXPECT_GE(elapsed() - before, 4 * 2000 + 2 * 500 + 1000);
}

TEST_F(SerialRead, RestartIntoTheBootloaderWithItsCountdown) {
    withDevice(kValidSerial, true);
    // Turns the restart on with device kind 1 and address 1, matching the reset frame checked
    // below, and a 3-second wait that is counted down in the labels.
    bcs.Riavvio().Inizializza(true, 1, 1, 3);
    EXPECT_EQ(read(), "");
    EXPECT_EQ(serial, kValidSerial);
    EXPECT_FALSE(model->inApplication());
    EXPECT_EQ(count("In link: Riavvio dispositivo"), 1);
    const std::vector<std::string> countdown{"In link close: Riavvio eseguito. attesa 3 sec...",
                                             "In link close: Riavvio eseguito. attesa 2 sec...",
                                             "In link close: Riavvio eseguito. attesa 1 sec..."};
    // std::search requires the three countdown labels to appear next to each other and in this
    // order.
    auto at = std::search(events.labels.begin(), events.labels.end(), countdown.begin(), countdown.end());
    EXPECT_NE(at, events.labels.end());
    // The reset is the first frame written, before any bootloader traffic.
    EXPECT_EQ(port.written().front(), std::string("\x02" "ES01025d" "\x05")) << "reset of family 1, address 1";
}

TEST_F(SerialRead, RestartWithoutADeviceKindIsNeverSent) {
    withDevice();
    // Device kind 0 makes the restart fail without sending anything; the read then returns
    // kNoRestart after its retry.
    bcs.Riavvio().Inizializza(true, 0, 1, 3);
    const std::int64_t before = elapsed();
    EXPECT_EQ(read(), kNoRestart);
    EXPECT_EQ(count("In link: Riavvio dispositivo"), 0);
    EXPECT_TRUE(port.written().empty());
    EXPECT_GE(elapsed() - before, 1000) << "the retry comes 1000 ms later";
}

TEST_F(SerialRead, UnacknowledgedRestartIsTriedAgainOnTheRetry) {
    // No device is attached, so no restart is acknowledged: each of the two attempts sends it, and
    // so does each attempt of the retry, giving four frames.
    bcs.Riavvio().Inizializza(true, 2, 1, 3);  // nothing on the line
    EXPECT_EQ(read(), kNoRestart);
    EXPECT_EQ(count("In link: Riavvio dispositivo"), 4) << "two attempts, and again on the retry";
    EXPECT_EQ(count("In link: Comando riavvio non eseguito. attendere..."), 4);
    EXPECT_EQ(port.written().size(), 4u);
    // For device kind 2 the third byte of the restart frame carries TERMINALE_GRAPH.
    EXPECT_EQ(static_cast<std::uint8_t>(port.written().front()[2]), tessaro::TERMINALE_GRAPH);
}

} // namespace
