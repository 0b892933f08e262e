#pragma once
// A socket control for unit tests: connects, binds and delivers data on the
// event loop of the clock in use, with scripted outcomes and a responder that
// plays the remote end.

#include "platform/socket_control.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaro::platform::fakes {

class FakeSocket final : public SocketControl {
public:
    FakeSocket();
    ~FakeSocket() override;

    void setRemoteHost(std::string host) override;
    std::string RemoteHost() const override;
    void setRemotePort(std::int32_t port) override;
    std::int32_t RemotePort() const override;
    void setLocalPort(std::int32_t port) override;
    std::int32_t LocalPort() const override;
    void setProtocol(SocketProtocol protocol) override;
    SocketProtocol Protocol() const override;
    std::int16_t State() const override;
    void setTag(std::string tag) override;
    std::string Tag() const override;
    void Connect() override;
    void Bind() override;
    void Close() override;
    void SendData(std::string_view bytes) override;
    std::string GetData() override;
    void setOnDataArrival(std::function<void(std::int32_t bytesTotal)> handler) override;
    void setOnError(std::function<void(std::int32_t number, const std::string& description)> handler) override;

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
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaro::platform::fakes
