/*
 * Stores the socket control's plain properties and handlers without checks: any host text or port
 * number is kept as given and read back unchanged.
 */
#include "platform/socket_control_base.h"

namespace tessaro::platform {

void SocketControlBase::setRemoteHost(std::string host) { remoteHost_ = std::move(host); }
std::string SocketControlBase::RemoteHost() const { return remoteHost_; }
void SocketControlBase::setRemotePort(std::int32_t port) { remotePort_ = port; }
std::int32_t SocketControlBase::RemotePort() const { return remotePort_; }
void SocketControlBase::setLocalPort(std::int32_t port) { localPort_ = port; }
std::int32_t SocketControlBase::LocalPort() const { return localPort_; }
void SocketControlBase::setTag(std::string tag) { tag_ = std::move(tag); }
std::string SocketControlBase::Tag() const { return tag_; }

// An empty function clears the handler, and the matching raiser then does nothing.
void SocketControlBase::setOnDataArrival(std::function<void(std::int32_t)> handler) {
    onDataArrival_ = std::move(handler);
}

void SocketControlBase::setOnError(std::function<void(std::int32_t, const std::string&)> handler) {
    onError_ = std::move(handler);
}

// The raisers call the current handler directly, so an owner's handler runs inside whichever Qt
// signal or call raised it.
void SocketControlBase::raiseDataArrival(std::int32_t bytesTotal) {
    if (onDataArrival_) onDataArrival_(bytesTotal);
}

void SocketControlBase::raiseError(std::int32_t number, const std::string& description) {
    if (onError_) onError_(number, description);
}

} // namespace tessaro::platform
