#pragma once
// A socket control for unit tests: connects, binds and delivers data on the
// event loop of the clock in use, with scripted outcomes and a responder that
// plays the remote end.

#include "platform/socket_control_base.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaro::platform::fakes {

class FakeSocket final : public SocketControlBase {
public:
    FakeSocket();
    ~FakeSocket() override;

    void setProtocol(SocketProtocol protocol) override;
    SocketProtocol Protocol() const override;
    std::int16_t State() const override;
    void Connect() override;
    void Bind() override;
    void Close() override;
    void SendData(std::string_view bytes) override;
    std::string GetData() override;

    // Connect/Bind fail with this SocketError code (0 = they succeed, the
    // default); -1 = they never complete (state stays Connecting).
    void setConnectOutcome(std::int32_t errorNumber);
    // Milliseconds (clock time) before Connect/Bind complete (default 0).
    void setConnectDelayMs(std::int64_t ms);
    // Plays the remote end: called with every SendData; answer with arrive().
    void setResponder(std::function<void(std::string_view sent, FakeSocket& socket)> responder);
    // Data from the remote end, delivered on the event loop (ignored unless
    // connected or open).
    void arrive(std::string bytes);

    const std::vector<std::string>& sent() const;
    int connects() const;
    int closes() const;

private:
    void complete(std::int16_t goodState);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaro::platform::fakes
