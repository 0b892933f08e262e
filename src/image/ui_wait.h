#pragma once
// How the image tools keep the host's user interface alive while they work:
// yield() between chunks of work, pause(ms) for the short settle after a
// conversion. Tests install NoUiWait so that nothing waits.

namespace tessaro::image {

class UiWait {
public:
    virtual ~UiWait() = default;
    // Runs pending user-interface events, then returns.
    virtual void yield();
    // Waits ms milliseconds in the event loop (blocking, not spinning).
    virtual void pause(int ms);

    // The process-wide instance that pumps the real event loop.
    static UiWait& standard();
};

class NoUiWait final : public UiWait {
public:
    void yield() override {}
    void pause(int) override {}
};

} // namespace tessaro::image
