#pragma once
// The device model on the far end of a fake serial control, in-process: every
// write reaches the model at the line's speed, replies come back on the event
// loop of the clock in use after their delay, and a hang-up unplugs the port.

#include "devsim/device_model.h"
#include "platform/fakes/fake_serial_port.h"

#include <memory>

namespace tessaro::devsim {

class FakeLineDevice {
public:
    // Both must outlive this object.
    FakeLineDevice(DeviceModel& model, platform::fakes::FakeSerialPort& port);
    ~FakeLineDevice();
    FakeLineDevice(const FakeLineDevice&) = delete;
    FakeLineDevice& operator=(const FakeLineDevice&) = delete;

private:
    platform::fakes::FakeSerialPort& port_;
    std::shared_ptr<bool> alive_;
};

} // namespace tessaro::devsim
