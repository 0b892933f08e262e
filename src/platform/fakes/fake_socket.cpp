/*
 * Fakes a socket control whose connects, binds and incoming data complete on the clock's event
 * loop. Every deferred step goes through Impl::later, which stamps it with the generation counter.
 * Close bumps the counter, and Connect, Bind and setProtocol call Close first, so anything left
 * from an earlier connection is discarded. A completion sets the requested state, or Error and
 * raises an error, according to the configured outcome.
 */
#include "platform/fakes/fake_socket.h"

#include "platform/clock.h"

#include <utility>

namespace tessaro::platform::fakes {

struct FakeSocket::Impl {
    SocketProtocol protocol = SocketProtocol::TCP;
    std::int16_t state = SocketState::Closed;
    std::string received;
    std::int32_t outcome = 0;
    std::int64_t delayMs = 0;
    std::function<void(std::string_view, FakeSocket&)> responder;
    std::vector<std::string> sent;
    int connects = 0;
    int closes = 0;
    // Bumped by Close, so completions and data posted for an earlier
    // connection are dropped.
    std::shared_ptr<std::uint64_t> generation = std::make_shared<std::uint64_t>(0);

    // The weak pointer fails to lock once the Impl is destroyed with its socket, so a late
    // callback never touches it.
    template <typename F> void later(std::int64_t delay, F fn) {
        std::weak_ptr<std::uint64_t> alive = generation;
        const auto session = *generation;
        clock().post(delay, [alive, session, fn = std::move(fn)]() mutable {
            auto g = alive.lock();
            if (g && *g == session) fn();
        });
    }
};

void FakeSocket::complete(std::int16_t goodState) {
    // The outcome is read when the completion runs, not at Connect, so changing it in between
    // changes the result.
    impl_->later(impl_->delayMs, [this, goodState] {
        if (impl_->outcome == 0) {
            impl_->state = goodState;
            return;
        }
        impl_->state = SocketState::Error;
        // The refused code gets its own text; any other non-zero code gets a generic message.
        raiseError(impl_->outcome,
                   impl_->outcome == SocketError::ConnectionRefused ? "Connection refused" : "Socket error");
    });
}

FakeSocket::FakeSocket() : impl_(std::make_unique<Impl>()) {}

FakeSocket::~FakeSocket() { ++*impl_->generation; }


void FakeSocket::setProtocol(SocketProtocol protocol) {
    // Changing protocol drops any connection and its pending completions.
    Close();
    impl_->protocol = protocol;
}

SocketProtocol FakeSocket::Protocol() const { return impl_->protocol; }
std::int16_t FakeSocket::State() const { return impl_->state; }

void FakeSocket::Connect() {
    // Connect is ignored on UDP, just as Bind is ignored on TCP.
    if (impl_->protocol != SocketProtocol::TCP) return;
    Close();
    ++impl_->connects;
    impl_->state = SocketState::Connecting;
    // With outcome -1 no completion is posted, so the state stays Connecting until Close.
    if (impl_->outcome != -1) complete(SocketState::Connected);
}

void FakeSocket::Bind() {
    if (impl_->protocol != SocketProtocol::UDP) return;
    Close();
    ++impl_->connects;
    // Unlike Connect, the state stays Closed until the completion sets Open, and forever with
    // outcome -1. Binds still count in connects.
    if (impl_->outcome != -1) complete(SocketState::Open);
}

void FakeSocket::Close() {
    // Only closing a socket that was not already closed counts, Error included; the generation is
    // bumped either way.
    if (impl_->state != SocketState::Closed) ++impl_->closes;
    ++*impl_->generation;
    impl_->state = SocketState::Closed;
    impl_->received.clear();
}

void FakeSocket::SendData(std::string_view bytes) {
    // Data sent in any other state is neither recorded nor passed to the responder.
    if (impl_->state != SocketState::Connected && impl_->state != SocketState::Open) return;
    impl_->sent.emplace_back(bytes);
    // The responder runs inside SendData; replies it gives through arrive() still come later from
    // the loop.
    if (impl_->responder) impl_->responder(bytes, *this);
}

std::string FakeSocket::GetData() { return std::exchange(impl_->received, {}); }

void FakeSocket::setConnectOutcome(std::int32_t errorNumber) { impl_->outcome = errorNumber; }
void FakeSocket::setConnectDelayMs(std::int64_t ms) { impl_->delayMs = ms; }

void FakeSocket::setResponder(std::function<void(std::string_view, FakeSocket&)> responder) {
    impl_->responder = std::move(responder);
}

void FakeSocket::arrive(std::string bytes) {
    impl_->later(0, [this, bytes = std::move(bytes)] {
        // The state is checked again at delivery, since it may have changed since arrive().
        if (impl_->state != SocketState::Connected && impl_->state != SocketState::Open) return;
        impl_->received += bytes;
        // The total unread size is reported, not this chunk's: 3 unread bytes plus 4 arriving give
        // 7.
        raiseDataArrival(static_cast<std::int32_t>(impl_->received.size()));
    });
}

const std::vector<std::string>& FakeSocket::sent() const { return impl_->sent; }
int FakeSocket::connects() const { return impl_->connects; }
int FakeSocket::closes() const { return impl_->closes; }

} // namespace tessaro::platform::fakes
