// Waits over the real event loop: handlers run inside them and deadlines hold.

#include "platform/event_pump.h"
#include "platform/qt_timer.h"
#include "testkit/qt_app.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace platform = tessaro::platform;

namespace {

// waitUntil returns false once the condition has stayed false for the whole 50 ms. The one-second
// upper bound only catches a wait that overruns badly.
TEST(EventPump, WaitEndsAtItsDeadlineWhenNothingHappens) {
    testkit::ensureQtApp();
    const auto start = platform::tickMs();
    EXPECT_FALSE(platform::waitUntil([] { return false; }, 50));
    const auto elapsed = platform::tickMs() - start;
    EXPECT_GE(elapsed, 50);
    EXPECT_LT(elapsed, 1000);
}

// A QtTimer starts disabled, and its ticks run while waitUntil pumps events. After the timer is
// disabled, a 40 ms pause brings no further tick.
TEST(EventPump, TimerTicksRunInsideWaitsAndPauses) {
    testkit::ensureQtApp();
    platform::QtTimer timer;
    int ticks = 0;
    timer.setOnTimer([&] { ++ticks; });
    timer.setInterval(10);
    EXPECT_FALSE(timer.Enabled());
    timer.setEnabled(true);
    EXPECT_TRUE(platform::waitUntil([&] { return ticks >= 3; }, 2000));
    timer.setEnabled(false);
    const int stopped = ticks;
    platform::pauseMs(40);
    EXPECT_EQ(ticks, stopped);
}

// waitUntil returns true as soon as a single-shot callback makes the condition hold, well before
// its 5 s deadline.
TEST(EventPump, WaitReturnsWhenAPostedEventArrives) {
    testkit::ensureQtApp();
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    const auto start = platform::tickMs();
    EXPECT_TRUE(platform::waitUntil([&] { return fired; }, 5000));
    EXPECT_LT(platform::tickMs() - start, 2000);
}

} // namespace
