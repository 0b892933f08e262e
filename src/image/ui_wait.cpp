/*
 * Forwards UiWait's yield and pause to the platform event pump; standard() returns one
 * function-local static instance.
 */
#include "image/ui_wait.h"

#include "platform/event_pump.h"

namespace tessaro::image {

void UiWait::yield() { platform::doEvents(); }

void UiWait::pause(int ms) { platform::pauseMs(ms); }

UiWait& UiWait::standard() {
    static UiWait instance;
    return instance;
}

} // namespace tessaro::image
