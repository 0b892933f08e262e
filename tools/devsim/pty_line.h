#pragma once
// The device's end of the line: the master side of a pseudo-terminal, or a
// real serial device.

#include <memory>
#include <string>
#include <string_view>

namespace tessaro::devsim {

class Line {
public:
    // A new pseudo-terminal in raw mode; path() is the device a client opens.
    static std::unique_ptr<Line> openPty(std::string& error);
    // A real serial device in raw mode at baud.
    static std::unique_ptr<Line> openTty(const std::string& path, int baud, std::string& error);

    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // The speed the bytes just read were sent at: on a pseudo-terminal the
    // client's setting, on a real device the device's own.
    int senderBaud() const;
    // The device's own speed (applied to a real device once output has drained).
    void setOwnBaud(int baud);

    // Reads what is available: >0 bytes, 0 nothing, -1 the line is gone.
    long readSome(std::string& into);
    // Writes all bytes; false if the line is gone.
    bool writeAll(std::string_view bytes);

private:
    Line(int fd, int slaveFd, std::string path, bool pty, int baud);

    int fd_;
    int slaveFd_; // held open so the master does not see a hang-up between clients
    std::string path_;
    bool pty_;
    int ownBaud_;
};

} // namespace tessaro::devsim
