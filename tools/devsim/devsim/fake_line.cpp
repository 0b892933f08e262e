/*
 * Puts a DeviceModel behind a FakeSerialPort: each write reaches the model at the port's baud,
 * each reply is posted on the clock after its delay and delivered, and a hang-up unplugs the port.
 */
#include "devsim/fake_line.h"

#include "platform/clock.h"

namespace tessaro::devsim {

FakeLineDevice::FakeLineDevice(DeviceModel& model, platform::fakes::FakeSerialPort& port)
    : port_(port), alive_(std::make_shared<bool>(true)) {
    std::weak_ptr<bool> alive = alive_;
    port.setPeer([&model, &port, alive](std::string_view bytes, const platform::SerialSettings& line) {
        for (auto& reply : model.receive(bytes, line.baud)) {
            platform::clock().post(reply.delayMs, [&port, alive, bytes = std::move(reply.bytes)] {
                if (!alive.expired()) port.deliver(bytes);
            });
        }
        if (model.hungUp()) port.unplug();
    });
}

FakeLineDevice::~FakeLineDevice() {
    *alive_ = false;
    // Posted replies hold only a weak pointer, so releasing the owner makes every pending delivery
    // see it expired and skip.
    alive_.reset();
    port_.setPeer({});
}

} // namespace tessaro::devsim
