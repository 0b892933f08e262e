// In a host with a GUI the command layer's trace opens the debug window.

#include "devlink/fake_link_fixture.h"
#include "devlink/frame_trace.h"
#include "devtest/device_kinds.h"
#include "ui/debug_window_sink.h"
#include "ui/frmDebug.h"

#include "gui_app.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class DebugWindow : public FakeLinkTest {
protected:
    static void SetUpTestSuite() { ensureGuiApp(); }
    // Clears the global trace sink after each test, so the next starts with none, as the first
    // assertion requires.
    void TearDown() override { tessaro::devlink::setTraceSink(nullptr); }
};

TEST_F(DebugWindow, TracedCommandsOpenTheWindowAndShowItAgain) {
    ASSERT_EQ(tessaro::devlink::traceSink(), nullptr);
    ASSERT_EQ(bcs.In_Link_ON("38400,n,8,1", true), "");
    // With no device answering the query returns false; without DEBUG_SERIALE no window may
    // appear.
    EXPECT_FALSE(bcs.SkQuend_Versione_Dispositivo(tessaro::SENSORE_LUT, 1));
    EXPECT_EQ(tessaro::ui::debugWindow(), nullptr) << "no window without DEBUG_SERIALE";

    bcs.DEBUG_SERIALE = true;
    EXPECT_FALSE(bcs.SkQuend_Versione_Dispositivo(tessaro::SENSORE_LUT, 1));
    tessaro::frmDebug* window = tessaro::ui::debugWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->logText(), QString("Tx: EL010d88\nRx: (vuota)\n"));

    // Hiding the window checks that a later traced command shows the same window again rather than
    // creating a second one.
    window->hide();
    EXPECT_FALSE(bcs.SkQuend_Reset_Dispo(tessaro::SENSORE_LUT, 1));
    EXPECT_EQ(tessaro::ui::debugWindow(), window) << "one window for the process";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->logText().endsWith("Tx: EL010256\nRx: (vuota)\n")) << window->logText().toStdString();
}

} // namespace
