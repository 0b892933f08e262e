#pragma once
// The stored properties every socket control shares (remote end, local port,
// Tag, handlers), so an implementation only supplies the socket itself.

#include "platform/socket_control.h"

namespace tessaro::platform {

class SocketControlBase : public SocketControl {
public:
    void setRemoteHost(std::string host) override;
    std::string RemoteHost() const override;
    void setRemotePort(std::int32_t port) override;
    std::int32_t RemotePort() const override;
    void setLocalPort(std::int32_t port) override;
    std::int32_t LocalPort() const override;
    void setTag(std::string tag) override;
    std::string Tag() const override;
    void setOnDataArrival(std::function<void(std::int32_t bytesTotal)> handler) override;
    void setOnError(std::function<void(std::int32_t number, const std::string& description)> handler) override;

protected:
    // Raise the notifications (no-ops without a handler).
    void raiseDataArrival(std::int32_t bytesTotal);
    void raiseError(std::int32_t number, const std::string& description);

private:
    std::string remoteHost_;
    std::int32_t remotePort_ = 0;
    std::int32_t localPort_ = 0;
    std::string tag_;
    std::function<void(std::int32_t)> onDataArrival_;
    std::function<void(std::int32_t, const std::string&)> onError_;
};

} // namespace tessaro::platform
