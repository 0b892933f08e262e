// clsBCS as an object: initial state, properties, option objects, the shared
// context, control hand-over and the beep.

#include "devlink/beeper.h"
#include "devlink/clsBCS.h"
#include "platform/event_pump.h"
#include "platform/fakes/fake_clock.h"
#include "platform/fakes/fake_serial_port.h"
#include "platform/fakes/fake_socket.h"
#include "platform/fakes/fake_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace pf = tessaro::platform::fakes;
using tessaro::clsBCS;

namespace {

TEST(BcsObject, StartsAsDocumented) {
    clsBCS bcs;
    EXPECT_EQ(bcs.Protocollo_Start_Stop(), 0);
    EXPECT_EQ(bcs.TIMEOUT_TX, 200);
    EXPECT_EQ(bcs.Step_Timeout(), 1);
    EXPECT_FALSE(bcs.In_Dwn_BCS);
    EXPECT_FALSE(bcs.In_Dwn_TX);
    EXPECT_FALSE(bcs.Abort);
    EXPECT_EQ(bcs.Timer_Tick_ms, 10);
    EXPECT_EQ(bcs.Scheda_Modello(), "");
    EXPECT_FALSE(bcs.TCPTest_Winsock_Configurato());
    EXPECT_FALSE(bcs.UDPTest_Winsock_Configurato());

    EXPECT_FALSE(bcs.Riavvio().Enabled);
    EXPECT_EQ(bcs.Riavvio().Famiglia, 0);
    EXPECT_EQ(bcs.Riavvio().Indirizzo, 1);
    EXPECT_EQ(bcs.Riavvio().Tempo, 3);
    EXPECT_FALSE(bcs.Multi485().Enabled);
    EXPECT_EQ(bcs.Multi485().Timeout_Invio1, 100);
    EXPECT_EQ(bcs.Multi485().Timeout_Invio2, 500);
    EXPECT_EQ(bcs.Multi485().Timeout_Finale, 5);
    // Three distinct tunnel objects.
    bcs.TunnelTCPIP().PORTA = 1;
    bcs.TCPTest().PORTA = 2;
    bcs.UDPTest().PORTA = 3;
    // Each object gets its own digit: 1 + 2·10 + 3·100 = 321. If the three accessors returned one
    // shared object, the sum would be 3 + 30 + 300 = 333.
    EXPECT_EQ(bcs.TunnelTCPIP().PORTA + bcs.TCPTest().PORTA * 10 + bcs.UDPTest().PORTA * 100, 321);
}

TEST(BcsObject, MarkerSetFollowsProtocolSelector) {
    struct Case {
        std::int16_t given, stored;
        int bcsStart, bcsStop, bootStart, bootStop;
    };
    // Selector 1 picks the second marker set, and any other value (2, -1) is stored as 0 and picks
    // the first. BOOT_HEADER and the QUEND markers do not depend on the selector.
    const Case cases[] = {{0, 0, 0x02, 0x05, 0x80, 0x81},
                          {1, 1, 0x04, 0x07, 0x82, 0x83},
                          {2, 0, 0x02, 0x05, 0x80, 0x81},
                          {-1, 0, 0x02, 0x05, 0x80, 0x81}};
    clsBCS bcs;
    for (const auto& c : cases) {
        bcs.set_Protocollo_Start_Stop(c.given);
        EXPECT_EQ(bcs.Protocollo_Start_Stop(), c.stored) << c.given;
        EXPECT_EQ(bcs.BCS_START(), c.bcsStart) << c.given;
        EXPECT_EQ(bcs.BCS_STOP(), c.bcsStop) << c.given;
        EXPECT_EQ(bcs.BOOT_START(), c.bootStart) << c.given;
        EXPECT_EQ(bcs.BOOT_STOP(), c.bootStop) << c.given;
        EXPECT_EQ(bcs.BOOT_HEADER(), 0x80);
        EXPECT_EQ(bcs.BCS_START_QUEND(), 0x02);
        EXPECT_EQ(bcs.BCS_STOP_QUEND(), 0x05);
    }
}

TEST(BcsOptions, RiavvioKeepsAtLeastThreeSecondsAndMapsFamilies) {
    tessaro::clsBCSRiavvio r;
    r.Inizializza(true, 2, 7, 0);
    EXPECT_TRUE(r.Enabled);
    EXPECT_EQ(r.Famiglia, 2);
    EXPECT_EQ(r.Indirizzo, 7);
    // A time below 3 seconds, here 0, is raised to 3; 9 is kept as given.
    EXPECT_EQ(r.Tempo, 3);
    r.Inizializza(false, 0, 1, 9);
    EXPECT_EQ(r.Tempo, 9);

    const std::pair<std::int16_t, std::int32_t> families[] = {{0, 0},  {1, 83}, {2, 71}, {3, 76},
                                                              {4, 66}, {5, 77}, {6, 0},  {-1, 0}};
    // Families 1 to 5 map to device codes; 0 and every value outside 1–5 give 0.
    for (auto [family, kind] : families) EXPECT_EQ(r.Dispositivo(family), kind) << family;
}

TEST(BcsOptions, Multi485SetsAllFour) {
    tessaro::clsBCSMulti485 m;
    // Exact float comparison works here because 1.5, 2.5 and 0.5 are exactly representable.
    m.Inizializza(true, 1.5F, 2.5F, 0.5F);
    EXPECT_TRUE(m.Enabled);
    EXPECT_EQ(m.Timeout_Invio1, 1.5F);
    EXPECT_EQ(m.Timeout_Invio2, 2.5F);
    EXPECT_EQ(m.Timeout_Finale, 0.5F);
}

TEST(BcsObject, TwoObjectsShareTheBench) {
    // The bench pointer is shared by all clsBCS objects, so setting it through a is seen through b
    // and clearing it through b clears it for a.
    auto* bench = reinterpret_cast<tessaro::clsBancoTest*>(0x1000); // never dereferenced
    clsBCS a;
    clsBCS b;
    a.set_BancoTest(bench);
    EXPECT_EQ(b.BancoTest(), bench);
    b.set_BancoTest(nullptr);
    EXPECT_EQ(a.BancoTest(), nullptr);
}

TEST(BcsObject, SocketHandOverIsReported) {
    pf::FakeSocket tcp;
    pf::FakeSocket udp;
    clsBCS bcs;
    bcs.TCPTest_Winsock(&tcp);
    EXPECT_TRUE(bcs.TCPTest_Winsock_Configurato());
    EXPECT_FALSE(bcs.UDPTest_Winsock_Configurato());
    // Each socket is reported separately: attaching the TCP socket leaves the UDP one
    // unconfigured.
    bcs.UDPTest_Winsock(&udp);
    EXPECT_TRUE(bcs.UDPTest_Winsock_Configurato());
}

// The host's controls outlive the object: once it is gone, their
// notifications must not reach it.
TEST(BcsObject, DestructionLetsGoOfTheControls) {
    pf::FakeClock clock{0};
    tessaro::platform::ScopedClock use{clock};
    pf::FakeSerialPort port;
    pf::FakeTimer timer{clock};
    {
        clsBCS bcs;
        bcs.Ser_BCS(&port);
        bcs.Timer_BCS(&timer);
        bcs.Porta_Com = 3;
        // With no arguments, In_Link_ON opens the attached port; an empty string means success.
        ASSERT_EQ(bcs.In_Link_ON(), "");
    }
    EXPECT_TRUE(port.PortOpen()) << "a port the host left open stays open";
    timer.setInterval(10);
    timer.setEnabled(true);
    port.deliver("\x02late\x05");
    tessaro::platform::pauseMs(50); // would touch the destroyed object if still attached
    // With a 10 ms interval, a 50 ms pause gives at least 4 ticks, so the timer keeps running
    // without the object.
    EXPECT_GE(timer.ticks(), 4);
}

class BeepRecorder : public ::testing::Test {
protected:
    pf::FakeClock clock{0};
    tessaro::platform::ScopedClock use{clock};
    std::vector<std::pair<int, int>> tones;
    std::vector<std::int64_t> at;
    // The beeper is process-wide. Each tone is recorded with the fake clock time it sounded at,
    // and TearDown removes the beeper so later tests run without one.
    void SetUp() override {
        tessaro::devlink::setBeeper([this](int hz, int ms) {
            tones.emplace_back(hz, ms);
            at.push_back(clock.nowMs());
        });
    }
    void TearDown() override { tessaro::devlink::setBeeper({}); }
};

TEST_F(BeepRecorder, GoodIsTwoShortHighTonesBadIsOneLongLowTone) {
    clsBCS bcs;
    bcs.BEEP_Scheda(true);
    EXPECT_EQ(tones, (std::vector<std::pair<int, int>>{{2000, 100}, {2000, 100}}));
    ASSERT_EQ(at.size(), 2U);
    // The pause between tones is measured on the fake clock, so it is exactly 100 ms.
    EXPECT_EQ(at[1] - at[0], 100) << "the pause between the two tones";
    tones.clear();
    bcs.BEEP_Scheda(false);
    EXPECT_EQ(tones, (std::vector<std::pair<int, int>>{{500, 1000}}));
}

TEST_F(BeepRecorder, NoBeepSilencesTheObject) {
    clsBCS bcs;
    // After Inizializza with true as the last argument, neither result beeps.
    bcs.Inizializza(nullptr, "/opt/app", "Titolo", true);
    bcs.BEEP_Scheda(true);
    bcs.BEEP_Scheda(false);
    EXPECT_TRUE(tones.empty());
    // The fake clock did not advance, so the silenced object does not pause either.
    EXPECT_EQ(clock.nowMs(), 0);
}

TEST(BcsObject, BeepWithoutBeeperIsSilent) {
    pf::FakeClock clock{0};
    tessaro::platform::ScopedClock use{clock};
    clsBCS bcs;
    // No beeper is installed in this test.
    bcs.BEEP_Scheda(false); // nothing to beep with: no crash, no output
    SUCCEED();
}

} // namespace
