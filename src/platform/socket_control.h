#pragma once
// The socket control: one TCP or UDP endpoint driven by properties, with
// data-arrival and error notifications on the event loop. Used by the tunnel
// carrier and by the TCP/UDP echo tests.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tessaro::platform {

enum class SocketProtocol : std::int16_t { TCP = 0, UDP = 1 };

// State codes read from State().
namespace SocketState {
inline constexpr std::int16_t Closed = 0;
inline constexpr std::int16_t Open = 1;             // UDP bound
inline constexpr std::int16_t Listening = 2;
inline constexpr std::int16_t ConnectionPending = 3;
inline constexpr std::int16_t ResolvingHost = 4;
inline constexpr std::int16_t HostResolved = 5;
inline constexpr std::int16_t Connecting = 6;
inline constexpr std::int16_t Connected = 7;
inline constexpr std::int16_t Closing = 8;
inline constexpr std::int16_t Error = 9;
} // namespace SocketState

// Error numbers given to the error notification.
namespace SocketError {
inline constexpr std::int32_t AddressInUse = 10048;
inline constexpr std::int32_t ConnectionReset = 10054;
inline constexpr std::int32_t TimedOut = 10060;
inline constexpr std::int32_t ConnectionRefused = 10061;
inline constexpr std::int32_t HostUnreachable = 10065;
inline constexpr std::int32_t HostNotFound = 11001;
inline constexpr std::int32_t Other = 10000;
} // namespace SocketError

class SocketControl {
public:
    virtual ~SocketControl() = default;

    // Remote end for Connect (TCP) and for SendData (UDP): host name or dotted address.
    virtual void setRemoteHost(std::string host) = 0;
    virtual std::string RemoteHost() const = 0;
    virtual void setRemotePort(std::int32_t port) = 0;
    virtual std::int32_t RemotePort() const = 0;

    // Local port for Bind (0 = any).
    virtual void setLocalPort(std::int32_t port) = 0;
    virtual std::int32_t LocalPort() const = 0;

    // Protocol; changing it closes the socket. Initial TCP.
    virtual void setProtocol(SocketProtocol protocol) = 0;
    virtual SocketProtocol Protocol() const = 0;

    // One of the SocketState codes.
    virtual std::int16_t State() const = 0;

    // Free text kept for the owner (the error marker of the echo tests).
    virtual void setTag(std::string tag) = 0;
    virtual std::string Tag() const = 0;

    // TCP: starts connecting to RemoteHost:RemotePort; State goes to
    // Connecting, then Connected or Error (with an error notification).
    virtual void Connect() = 0;
    // UDP: binds LocalPort; State becomes Open, or Error with a notification.
    virtual void Bind() = 0;
    // Closes the socket (State Closed); never fails.
    virtual void Close() = 0;

    // Sends bytes (one char per byte): on the connection (TCP) or as one
    // datagram to RemoteHost:RemotePort (UDP). Ignored when not connected/open.
    virtual void SendData(std::string_view bytes) = 0;
    // Everything arrived and not yet read, removed from the socket ("" if none).
    virtual std::string GetData() = 0;

    // DataArrival(bytesTotal): bytes are waiting for GetData.
    virtual void setOnDataArrival(std::function<void(std::int32_t bytesTotal)> handler) = 0;
    // Error(number, description): number is a SocketError code.
    virtual void setOnError(std::function<void(std::int32_t number, const std::string& description)> handler) = 0;
};

} // namespace tessaro::platform
