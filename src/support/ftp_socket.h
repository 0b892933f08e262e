#pragma once
// A TCP socket for the FTP layer: non-blocking underneath, every wait a
// poll() with a deadline, so a call blocks without spinning and never hangs
// beyond its time-out. Failures come back as the layer's error codes.

#include "support/ftp_errors.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/socket.h>

namespace tessaro::ftp {

class Socket {
public:
    Socket() = default;
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void close();

    // Resolves host and connects within timeoutMs. 0 on success.
    ErrorCode connectTo(const std::string& host, std::uint16_t port, int timeoutMs);
    // Connects to an address already resolved (a data connection).
    ErrorCode connectTo(const sockaddr_storage& address, int timeoutMs);
    // Listens on an ephemeral port of the given local address (active data connection).
    ErrorCode listenOn(sockaddr_storage address);
    // Waits for one peer on a listening socket; the result replaces `out`.
    ErrorCode acceptOne(Socket& out, int timeoutMs);

    // Sends all n bytes (partial sends are continued).
    ErrorCode sendAll(const char* data, std::size_t n, int timeoutMs);
    // Reads 1..n bytes as soon as any arrive; got = 0 means the peer closed.
    ErrorCode readSome(char* buffer, std::size_t n, std::size_t& got, int timeoutMs);

    sockaddr_storage localAddress() const;
    sockaddr_storage peerAddress() const;

private:
    explicit Socket(int fd) : fd_(fd) {}
    ErrorCode waitFor(short events, int timeoutMs);
    int fd_ = -1;
};

// The port of an IPv4/IPv6 address, and the same address with another port.
std::uint16_t portOf(const sockaddr_storage& address);
sockaddr_storage withPort(sockaddr_storage address, std::uint16_t port);

} // namespace tessaro::ftp
