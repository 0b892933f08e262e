#pragma once
// A clsBCS wired to the fake serial control and timer on a fake clock, with
// the device model at the far end of the line once a test asks for it.

#include "devlink/clsBCS.h"
#include "devsim/device_model.h"
#include "devsim/fake_line.h"
#include "platform/clock.h"
#include "platform/fakes/fake_clock.h"
#include "platform/fakes/fake_serial_port.h"
#include "platform/fakes/fake_timer.h"

#include <gtest/gtest.h>

#include <memory>

class FakeLinkTest : public ::testing::Test {
protected:
    explicit FakeLinkTest(std::int64_t startMs = 0) : start_(startMs), clock(startMs) {}

    void SetUp() override {
        bcs.Ser_BCS(&port);
        bcs.Timer_BCS(&timer);
    }

    // Puts a fresh device model on the line.
    void withDevice(tessaro::devsim::DeviceOptions options = {}) {
        wire.reset();
        model = std::make_unique<tessaro::devsim::DeviceModel>(std::move(options));
        wire = std::make_unique<tessaro::devsim::FakeLineDevice>(*model, port);
    }

    // Fake milliseconds since the test started.
    std::int64_t elapsed() const { return clock.nowMs() - start_; }

private:
    std::int64_t start_;

protected:
    tessaro::platform::fakes::FakeClock clock;
    tessaro::platform::ScopedClock use{clock};
    tessaro::platform::fakes::FakeSerialPort port;
    tessaro::platform::fakes::FakeTimer timer{clock};
    tessaro::clsBCS bcs;
    std::unique_ptr<tessaro::devsim::DeviceModel> model;
    std::unique_ptr<tessaro::devsim::FakeLineDevice> wire;
};
