#pragma once
// The socket control on QTcpSocket / QUdpSocket (a QCoreApplication must exist).

#include "platform/socket_control.h"

#include <memory>

namespace tessaro::platform {

class QtSocket final : public SocketControl {
public:
    QtSocket();
    ~QtSocket() override;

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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaro::platform
