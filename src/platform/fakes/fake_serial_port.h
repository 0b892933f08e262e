#pragma once
// A serial-port control for unit tests. It either plays a scripted exchange
// (each write must equal the next expected frame, whose reply then arrives in
// the chosen chunks) or hands every write to a peer such as the in-process
// device model, which answers with deliver(). Received bytes always arrive
// from the event loop of the clock in use (clock.h), one chunk per
// notification, never inside the caller's own code.
//
// Anything unexpected (a write nobody expected, a write that differs from
// the script) is recorded; verify() describes it and the optional
// onUnexpected handler (tests: ADD_FAILURE) hears of it at once.

#include "platform/serial_port_base.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaro::platform::fakes {

class FakeSerialPort final : public SerialPortBase {
public:
    FakeSerialPort();
    ~FakeSerialPort() override;

    // --- SerialPortControl ---
    void setPortOpen(bool open) override;
    bool PortOpen() const override;
    void Output(std::string_view bytes) override;
    std::string Input() override;
    PortError lastOpenError() const override;

    // --- the line's behaviour ---
    // Opens fail with this error from now on (kind None: opens succeed again).
    void setOpenFailure(PortError error);
    // The adapter vanishes: the port closes with kind Unplugged, later opens
    // fail with NoSuchDevice, pending deliveries are lost.
    void unplug();
    // Replies are cut into chunks of at most n bytes (0 = whole, the default).
    void setChunkSize(std::size_t n);

    // --- scripted exchange ---
    // The next write must equal `out`; then each reply chunk arrives on its
    // own notification (no chunks = no reply). Chunk size does not re-cut them.
    void expect(std::string out, std::vector<std::string> replyChunks = {});
    // "" when every expectation was met and nothing unexpected happened,
    // else a description of each problem (frames as hexadecimal).
    std::string verify() const;
    void setOnUnexpected(std::function<void(const std::string& problem)> handler);

    // --- wired to a device model ---
    // Every write goes to the peer (instead of the script), with the line's
    // current settings so a model can ignore bytes sent at the wrong speed.
    using Peer = std::function<void(std::string_view bytes, const SerialSettings& line)>;
    void setPeer(Peer peer);
    // Bytes arrive from the line as one reply (cut by the chunk size);
    // ignored while the port is closed.
    void deliver(std::string_view bytes);

    // --- faults, counted over replies (scripted or delivered), from 1 ---
    void dropReply(int n);
    void corruptReply(int n, std::size_t byteIndex, std::uint8_t xorMask = 0xFF);

    // --- observation ---
    const std::vector<std::string>& written() const { return written_; }
    int opens() const { return opens_; }
    int repliesSent() const { return replies_; }

private:
    struct Expected {
        std::string out;
        std::vector<std::string> chunks;
    };
    void problem(std::string text);
    void sendReply(std::vector<std::string> chunks);
    void notifyPending();
    // Runs fn from the event loop unless the port closed or died meanwhile.
    void whenPumped(std::function<void()> fn);

    bool open_ = false;
    bool unplugged_ = false;
    PortError failure_;
    PortError lastError_;
    std::size_t chunkSize_ = 0;
    std::string input_;
    std::deque<Expected> script_;
    std::vector<std::string> problems_;
    std::function<void(const std::string&)> onUnexpected_;
    Peer peer_;
    std::map<int, bool> drops_;
    std::map<int, std::pair<std::size_t, std::uint8_t>> corruptions_;
    std::vector<std::string> written_;
    int opens_ = 0;
    int replies_ = 0;
    bool missedNotify_ = false;
    // Deliveries posted to the event loop check it, so a port destroyed or
    // closed first is never touched.
    std::shared_ptr<std::uint64_t> generation_;
};

} // namespace tessaro::platform::fakes
