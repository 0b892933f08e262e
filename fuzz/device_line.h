#pragma once
// A clsBCS on the fake serial control and timer of a fake clock, for the
// receive-parser targets. The fuzzer chooses how the reply is cut: the input
// starts with one set-up byte, one byte n (0..7) and n chunk lengths
// (1..256 each, used in turn); the rest is what the line delivers.

#include "devlink/bcs_internals.h"
#include "devlink/clsBCS.h"
#include "platform/clock.h"
#include "platform/fakes/fake_clock.h"
#include "platform/fakes/fake_serial_port.h"
#include "platform/fakes/fake_timer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::fuzz {

struct ChunkedInput {
    std::uint8_t setup = 0;
    std::vector<std::string> chunks;

    // Nothing when the input is too short for its header.
    static bool parse(const std::uint8_t* data, std::size_t size, ChunkedInput& out) {
        if (size < 2) return false;
        out.setup = data[0];
        const std::size_t n = data[1] & 7u;
        if (size < 2 + n) return false;
        const std::string_view reply(reinterpret_cast<const char*>(data + 2 + n), size - 2 - n);
        out.chunks.clear();
        for (std::size_t at = 0, i = 0; at < reply.size(); ++i) {
            const std::size_t length = n == 0 ? reply.size() : std::size_t{data[2 + i % n]} + 1;
            out.chunks.emplace_back(reply.substr(at, length));
            at += length;
        }
        return true;
    }
};

class DeviceLine {
public:
    DeviceLine() : scope_(clock_), timer_(clock_) {
        bcs.Porta_Com = 1;
        bcs.Ser_BCS(&port);
        bcs.Timer_BCS(&timer_);
        (void)bcs.In_Link_ON();
    }
    ~DeviceLine() {
        (void)bcs.In_Link_OFF();
        bcs.Ser_BCS(nullptr);
        bcs.Timer_BCS(nullptr);
    }
    DeviceLine(const DeviceLine&) = delete;
    DeviceLine& operator=(const DeviceLine&) = delete;

    // Every frame written is answered with these chunks, one notification each.
    void answerWith(const std::vector<std::string>& chunks) {
        port.setPeer([this, chunks](std::string_view, const platform::SerialSettings&) {
            for (const auto& chunk : chunks) port.deliver(chunk);
        });
    }
    // The chunks arrive unasked, one notification each.
    void deliver(const std::vector<std::string>& chunks) {
        for (const auto& chunk : chunks) port.deliver(chunk);
    }
    // Lets whatever is still on its way arrive.
    void drain() { clock_.advance(10'000); }

    devlink::TransportState& transport() { return devlink::BcsInternals::transport(bcs); }
    devlink::ModbusListenState& modbus() { return devlink::BcsInternals::modbus(bcs); }

private:
    platform::fakes::FakeClock clock_;
    platform::ScopedClock scope_;
    platform::fakes::FakeTimer timer_;

public:
    platform::fakes::FakeSerialPort port;
    clsBCS bcs;
};

} // namespace tessaro::fuzz
