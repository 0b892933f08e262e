/*
 * Opens and drives the device end of a serial line: either a pseudo-terminal master created here
 * or an existing serial device, both put in raw, non-blocking mode. Each factory fails cleanly,
 * closing any descriptor it already opened and filling error from errno. All reads and writes go
 * through fd_. On a pseudo-terminal the speed the client chose is read back from the master, while
 * a real device is reprogrammed when its own speed changes.
 */
#include "pty_line.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace tessaro::devsim {

namespace {

struct SpeedCode {
    int baud;
    speed_t code;
};

// Maps numeric baud rates to termios speed constants and back; an unlisted rate maps to B0, and an
// unlisted code maps to 0.
constexpr SpeedCode kSpeeds[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
                                 {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
                                 {230400, B230400}, {460800, B460800}, {921600, B921600}};

speed_t codeOf(int baud) {
    for (auto s : kSpeeds)
        if (s.baud == baud) return s.code;
    return B0;
}

int baudOf(speed_t code) {
    for (auto s : kSpeeds)
        if (s.code == code) return s.baud;
    return 0;
}

bool makeRaw(int fd, int baud) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver; cfmakeraw leaves
    // these two unset.
    t.c_cflag |= CLOCAL | CREAD;
    // A baud missing from kSpeeds leaves the current speed untouched instead of setting B0, which
    // would mean a hang-up.
    if (const speed_t code = codeOf(baud); code != B0) {
        ::cfsetispeed(&t, code);
        ::cfsetospeed(&t, code);
    }
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

std::string lastError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace

Line::Line(int fd, int slaveFd, std::string path, bool pty, int baud)
    : fd_(fd), slaveFd_(slaveFd), path_(std::move(path)), pty_(pty), ownBaud_(baud) {}

Line::~Line() {
    if (fd_ >= 0) ::close(fd_);
    if (slaveFd_ >= 0) ::close(slaveFd_);
}

std::unique_ptr<Line> Line::openPty(std::string& error) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        error = lastError("pseudo-terminal");
        if (master >= 0) ::close(master);
        return nullptr;
    }
    const char* name = ::ptsname(master);
    const int slave = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
    // The slave starts in raw mode at 38400, so a client opening it inherits these settings; the
    // same speed is recorded as the device's own.
    if (slave < 0 || !makeRaw(slave, 38400)) {
        error = lastError("pseudo-terminal");
        if (slave >= 0) ::close(slave);
        ::close(master);
        return nullptr;
    }
    return std::unique_ptr<Line>(new Line(master, slave, name, true, 38400));
}

std::unique_ptr<Line> Line::openTty(const std::string& path, int baud, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || !makeRaw(fd, baud)) {
        error = lastError(path.c_str());
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<Line>(new Line(fd, -1, path, false, baud));
}

int Line::senderBaud() const {
    if (!pty_) return ownBaud_;
    // On Linux the master reports the terminal settings of the slave side,
    // i.e. what the client configured.
    termios t{};
    // Unreadable settings give 0, the same result as an unlisted speed.
    if (::tcgetattr(fd_, &t) != 0) return 0;
    return baudOf(::cfgetospeed(&t));
}

void Line::setOwnBaud(int baud) {
    ownBaud_ = baud;
    if (pty_) return;
    ::tcdrain(fd_);
    makeRaw(fd_, baud);
}

long Line::readSome(std::string& into) {
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
        return n;
    }
    // EAGAIN and EINTR only mean no data yet; end of file (n == 0) and any other error report the
    // line as gone.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;
}

bool Line::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{fd_, POLLOUT, 0};
            // Waits up to one second for room to write; a timeout or a poll error counts as the
            // line being gone.
            if (::poll(&out, 1, 1000) <= 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace tessaro::devsim
