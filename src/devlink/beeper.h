#pragma once
// The board beep (BEEP_Scheda). Best effort: a GUI host installs a beeper
// (for example Qt's application beep); a headless host has none and stays
// silent. One beeper serves the whole process.

#include <functional>

namespace tessaro::devlink {

// Plays (or approximates) a tone; it may return before the tone ends.
using Beeper = std::function<void(int frequencyHz, int durationMs)>;

// Installs the beeper; an empty function makes beeps silent (the default).
void setBeeper(Beeper beeper);

// Sounds a tone through the beeper, if any.
void beep(int frequencyHz, int durationMs);

} // namespace tessaro::devlink
