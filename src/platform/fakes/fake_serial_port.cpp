/*
 * Fakes a serial line for tests. Each write goes to the peer if one is set, otherwise it is
 * checked against the front of the script. Every reply passes through sendReply, which numbers it,
 * applies the drop or corruption set for that number, and posts each chunk to the clock. A shared
 * generation counter stamps each posted delivery; closing, unplugging and destruction change it,
 * so stale deliveries are dropped. Arriving chunks build up in input_ until Input() takes them.
 */
#include "platform/fakes/fake_serial_port.h"

#include "platform/clock.h"
#include "support/text_codec.h"

#include <utility>

namespace tessaro::platform::fakes {

// The counter sits behind a shared pointer so posted callbacks can hold a weak pointer and detect
// that the port is gone.
FakeSerialPort::FakeSerialPort() : generation_(std::make_shared<std::uint64_t>(0)) {}

FakeSerialPort::~FakeSerialPort() { ++*generation_; }

void FakeSerialPort::setPortOpen(bool open) {
    if (!open) {
        if (open_) ++*generation_; // deliveries in flight die with the session
        open_ = false;
        return;
    }
    // A second open does nothing and keeps buffered input.
    if (open_) return;
    // Nothing clears unplugged_, so once unplugged every later open fails.
    if (unplugged_) {
        lastError_ = {PortError::Kind::NoSuchDevice, DevicePath(), "No such file or directory"};
        return;
    }
    if (failure_) {
        lastError_ = failure_;
        if (lastError_.device.empty()) lastError_.device = DevicePath();
        return;
    }
    open_ = true;
    ++opens_;
    lastError_ = {};
    // Opening discards bytes left from the previous session.
    input_.clear();
}

bool FakeSerialPort::PortOpen() const { return open_; }

void FakeSerialPort::Output(std::string_view bytes) {
    // Writes while closed are neither recorded nor answered.
    if (!open_) return;
    written_.emplace_back(bytes);
    if (peer_) {
        // While a peer is set, the script is never consulted or consumed.
        peer_(bytes, lineSettings());
        return;
    }
    if (script_.empty()) {
        problem("unexpected write: " + hexDump(bytes));
        return;
    }
    Expected next = std::move(script_.front());
    script_.pop_front();
    // The expectation is consumed even on a mismatch, so the next write is compared with the one
    // after it.
    if (next.out != bytes) {
        problem("write differs from the script\n  written:  " + hexDump(bytes) + "\n  expected: " + hexDump(next.out));
        return;
    }
    sendReply(std::move(next.chunks));
}

std::string FakeSerialPort::Input() { return std::exchange(input_, {}); }

PortError FakeSerialPort::lastOpenError() const { return lastError_; }

void FakeSerialPort::setOpenFailure(PortError error) { failure_ = std::move(error); }

void FakeSerialPort::unplug() {
    unplugged_ = true;
    if (open_) {
        open_ = false;
        ++*generation_;
        lastError_ = {PortError::Kind::Unplugged, DevicePath(), "No such device"};
    }
}

void FakeSerialPort::setChunkSize(std::size_t n) { chunkSize_ = n; }

void FakeSerialPort::expect(std::string out, std::vector<std::string> replyChunks) {
    script_.push_back({std::move(out), std::move(replyChunks)});
}

std::string FakeSerialPort::verify() const {
    std::string report;
    for (const auto& p : problems_) report += p + '\n';
    // Each expectation still queued is reported as a write that never came.
    for (const auto& e : script_) report += "expected write never came: " + hexDump(e.out) + '\n';
    return report;
}

void FakeSerialPort::setOnUnexpected(std::function<void(const std::string&)> handler) {
    onUnexpected_ = std::move(handler);
}

void FakeSerialPort::setPeer(Peer peer) { peer_ = std::move(peer); }

void FakeSerialPort::deliver(std::string_view bytes) {
    if (!open_) return;
    std::vector<std::string> chunks;
    // Example: 10 bytes with chunk size 4 give chunks of 4, 4 and 2; size 0 gives one chunk. Empty
    // bytes give no chunk, so no reply is counted.
    const std::size_t step = chunkSize_ == 0 ? bytes.size() : chunkSize_;
    for (std::size_t at = 0; at < bytes.size(); at += step) chunks.emplace_back(bytes.substr(at, step));
    sendReply(std::move(chunks));
}

void FakeSerialPort::dropReply(int n) { drops_[n] = true; }

void FakeSerialPort::corruptReply(int n, std::size_t byteIndex, std::uint8_t xorMask) {
    corruptions_[n] = {byteIndex, xorMask};
}

void FakeSerialPort::problem(std::string text) {
    problems_.push_back(text);
    if (onUnexpected_) onUnexpected_(text);
}

void FakeSerialPort::sendReply(std::vector<std::string> chunks) {
    if (chunks.empty()) return;
    // Only non-empty replies are numbered, from 1, and dropped replies still take a number.
    const int number = ++replies_;
    if (drops_.count(number) != 0) return;
    if (auto c = corruptions_.find(number); c != corruptions_.end()) {
        // The byte index runs across chunks. Example: chunks "abc" and "de" with index 4 skip 3
        // bytes and flip 'e'. An index past the end changes nothing.
        std::size_t index = c->second.first;
        for (auto& chunk : chunks) {
            if (index < chunk.size()) {
                chunk[index] = static_cast<char>(static_cast<std::uint8_t>(chunk[index]) ^ c->second.second);
                break;
            }
            index -= chunk.size();
        }
    }
    for (auto& chunk : chunks) {
        // One post per chunk, so each chunk gets its own notification.
        whenPumped([this, chunk = std::move(chunk)] {
            input_ += chunk;
            notifyPending();
        });
    }
}

void FakeSerialPort::notifyPending() {
    // Like the real control, never nest notifications: data that arrives
    // while OnComm runs is announced once it has returned.
    if (!notifyReceived(input_.size())) {
        missedNotify_ = true;
        return;
    }
    while (std::exchange(missedNotify_, false) && open_) notifyReceived(input_.size());
}

void FakeSerialPort::whenPumped(std::function<void()> fn) {
    std::weak_ptr<std::uint64_t> alive = generation_;
    // The counter value is taken at posting time; any later close or unplug makes it differ, so
    // the delivery is skipped.
    const std::uint64_t session = *generation_;
    clock().post(0, [this, alive, session, fn = std::move(fn)] {
        auto generation = alive.lock();
        if (generation && *generation == session && open_) fn();
    });
}

} // namespace tessaro::platform::fakes
