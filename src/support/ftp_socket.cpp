/*
 * Wraps one TCP file descriptor, opened non-blocking and close-on-exec, which the owner closes on
 * destruction and hands on by move, leaving -1 behind. Connect, accept, send and receive each try
 * the system call first; when it would block, they wait in waitFor()'s poll() for at most the
 * given time-out and then try again. Name lookup in connectTo(host) feeds the resolved addresses,
 * each with its port set by withPort(), into connectTo(address). Results come back as the layer's
 * error codes, with 0 meaning success.
 */
#include "support/ftp_socket.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace tessaro::ftp {
namespace {

int openNonBlocking(int family) {
    // SOCK_NONBLOCK makes connect, send and recv return at once, so every wait can go through poll
    // with a deadline; the result is -1 on failure.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd;
}

// Any family other than AF_INET6 is treated as IPv4.
socklen_t lengthOf(const sockaddr_storage& address) {
    return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

} // namespace

Socket::~Socket() { close(); }

Socket::Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    // A self-move keeps the descriptor; otherwise the current one is closed before the other is
    // taken over.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void Socket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

ErrorCode Socket::waitFor(short events, int timeoutMs) {
    // Any event poll reports, error and hang-up included, counts as ready, and the next system
    // call reports the actual failure. An interrupted poll is retried with the full time-out
    // again.
    pollfd p{fd_, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n > 0) return 0;
        if (n == 0) return kTimeout;
        if (errno != EINTR) return kConnectionAborted;
    }
}

ErrorCode Socket::connectTo(const std::string& host, std::uint16_t port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // No service is passed, so the port is set on each address afterwards. Addresses are tried in
    // resolver order; the first that connects wins, otherwise the last address's error is
    // returned.
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return kNameNotResolved;
    ErrorCode result = kCannotConnect;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        sockaddr_storage address{};
        std::memcpy(&address, a->ai_addr, a->ai_addrlen);
        result = connectTo(withPort(address, port), timeoutMs);
        if (result == 0) break;
    }
    ::freeaddrinfo(found);
    return result;
}

ErrorCode Socket::connectTo(const sockaddr_storage& address, int timeoutMs) {
    close();
    fd_ = openNonBlocking(address.ss_family);
    if (fd_ < 0) return kCannotConnect;
    // A non-blocking connect usually answers EINPROGRESS; writability then marks completion, and
    // SO_ERROR tells whether it succeeded.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), lengthOf(address)) != 0) {
        if (errno != EINPROGRESS) {
            close();
            return kCannotConnect;
        }
        const ErrorCode waited = waitFor(POLLOUT, timeoutMs);
        int error = 0;
        socklen_t length = sizeof error;
        if (waited != 0 || ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            close();
            return waited != 0 ? waited : kCannotConnect;
        }
    }
    return 0;
}

ErrorCode Socket::listenOn(sockaddr_storage address) {
    close();
    fd_ = openNonBlocking(address.ss_family);
    // Port 0 lets the kernel pick a free port, which is read back later through localAddress(); a
    // backlog of 1 serves the single data connection.
    address = withPort(address, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), lengthOf(address)) != 0 ||
        ::listen(fd_, 1) != 0) {
        close();
        return kCannotConnect;
    }
    return 0;
}

ErrorCode Socket::acceptOne(Socket& out, int timeoutMs) {
    if (const ErrorCode waited = waitFor(POLLIN, timeoutMs); waited != 0) return waited;
    // The accepted socket is non-blocking too; assigning it to out closes any socket out held.
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return kCannotConnect;
    out = Socket(fd);
    return 0;
}

ErrorCode Socket::sendAll(const char* data, std::size_t n, int timeoutMs) {
    if (fd_ < 0) return kConnectionAborted;
    while (n > 0) {
        // MSG_NOSIGNAL makes a closed peer produce an EPIPE error, reported as kConnectionAborted,
        // instead of raising SIGPIPE.
        const ssize_t sent = ::send(fd_, data, n, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            n -= static_cast<std::size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const ErrorCode waited = waitFor(POLLOUT, timeoutMs); waited != 0) return waited;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            return kConnectionAborted;
        }
    }
    return 0;
}

ErrorCode Socket::readSome(char* buffer, std::size_t n, std::size_t& got, int timeoutMs) {
    got = 0;
    if (fd_ < 0) return kConnectionAborted;
    for (;;) {
        const ssize_t r = ::recv(fd_, buffer, n, 0);
        // r == 0 is the end of the stream and returns success with got 0.
        if (r >= 0) {
            got = static_cast<std::size_t>(r);
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return kConnectionAborted;
        if (const ErrorCode waited = waitFor(POLLIN, timeoutMs); waited != 0) return waited;
    }
}

sockaddr_storage Socket::localAddress() const {
    // If getsockname fails, the zero-filled address is returned.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    return address;
}

sockaddr_storage Socket::peerAddress() const {
    // If getpeername fails, the zero-filled address is returned.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    return address;
}

std::uint16_t portOf(const sockaddr_storage& address) {
    // The address is read as sockaddr_in6 or sockaddr_in according to its family, and the port is
    // converted to and from network byte order.
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

sockaddr_storage withPort(sockaddr_storage address, std::uint16_t port) {
    if (address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in&>(address).sin_port = htons(port);
    return address;
}

} // namespace tessaro::ftp
