/*
 * Declares the Qt socket control; its Qt sockets and state sit behind a private pointer, so this
 * header pulls in no Qt header and its users compile without one.
 */
#pragma once
// The socket control on QTcpSocket / QUdpSocket (a QCoreApplication must exist).

#include "platform/socket_control_base.h"

#include <memory>

namespace tessaro::platform {

class QtSocket final : public SocketControlBase {
public:
    QtSocket();
    ~QtSocket() override;

    void setProtocol(SocketProtocol protocol) override;
    SocketProtocol Protocol() const override;
    std::int16_t State() const override;
    void Connect() override;
    void Bind() override;
    void Close() override;
    void SendData(std::string_view bytes) override;
    std::string GetData() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaro::platform
