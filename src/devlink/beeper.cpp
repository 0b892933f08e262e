/*
 * Keeps the process-wide beeper in a function-local static; beep calls it only when one is
 * installed.
 */
#include "devlink/beeper.h"

#include <utility>

namespace tessaro::devlink {

namespace {
Beeper& current() {
    static Beeper beeper;
    return beeper;
}
} // namespace

void setBeeper(Beeper beeper) { current() = std::move(beeper); }

void beep(int frequencyHz, int durationMs) {
    if (current()) current()(frequencyHz, durationMs);
}

} // namespace tessaro::devlink
