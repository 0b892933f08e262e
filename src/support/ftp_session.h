#pragma once
// A small FTP client layer with the calls cFTP builds on, in the manner of
// the Windows Internet API: each call returns a success flag and leaves an
// error number (ftp_errors.h) and the server's last reply for the caller.
//
// Plain POSIX sockets rather than libcurl: cFTP needs a file opened on the
// server and then moved in 255-byte blocks with the caller's event pump and
// cancel flag between blocks, a find-first/find-next walk over one listing,
// the raw text of the server's last reply, and a choice of active or passive
// data connections per session. libcurl's easy interface owns the transfer
// loop and hides the reply text; the protocol subset here is small.
//
// Every network wait blocks in poll() with a deadline; nothing spins.

#include "support/ftp_errors.h"
#include "support/ftp_listing.h"
#include "support/ftp_socket.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::ftp {

enum class DataMode { Active, Passive };
enum class TransferType { Ascii, Binary };

class FtpSession {
public:
    FtpSession() = default;
    ~FtpSession(); // closes the transfer and the control connection (QUIT)
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Connects to "host" (port 21) or "host:port" ("[v6]:port") and logs in.
    bool connect(std::string_view server, const std::string& user, const std::string& password, DataMode mode);

    ErrorCode lastError() const { return lastError_; }
    // The server's last reply, all its lines joined with CR LF (no final line end).
    const std::string& lastResponse() const { return lastResponse_; }

    bool currentDirectory(std::string& directory);          // PWD
    bool setCurrentDirectory(const std::string& directory); // CWD
    bool createDirectory(const std::string& directory);     // MKD
    bool removeDirectory(const std::string& directory);     // RMD
    bool deleteFile(const std::string& name);               // DELE
    bool rename(const std::string& from, const std::string& to);

    // Lists the pattern's folder ("dir/pattern" or the current folder) in
    // full and keeps the entries whose names match the pattern. Nothing
    // found: false with kNoMoreFiles.
    bool findFirst(std::string_view pattern, FindRecord& record);
    // The next matching entry; false with kNoMoreFiles after the last.
    bool findNext(FindRecord& record);

    // Opens a remote file for a block transfer; one transfer at a time, and
    // other commands fail with kTransferInProgress until closeTransfer().
    bool openRead(const std::string& remote, TransferType type);
    bool openWrite(const std::string& remote, TransferType type);
    // Reads up to n bytes, continuing partial reads: got < n only at the end of the data.
    bool readBlock(char* buffer, std::size_t n, std::size_t& got);
    bool writeBlock(const char* data, std::size_t n);
    // Ends the transfer; true when the server confirms it (a download closed
    // early is confirmed by no server, callers ignore the result then).
    bool closeTransfer();

    // Whole-file transfers.
    bool getFile(const std::string& remote, const std::string& local, TransferType type);
    bool putFile(const std::string& local, const std::string& remote, TransferType type);

private:
    struct Reply {
        int code = 0;
        std::string text;
        int kind() const { return code / 100; }
    };

    bool fail(ErrorCode code);
    bool readLine(std::string& line);
    bool readReply(Reply& reply);
    bool sendCommand(const std::string& line);
    bool command(const std::string& line, Reply& reply);
    bool expectCompletion(const std::string& line);
    bool setType(TransferType type);
    bool prepareData();
    bool openData(const std::string& line);
    bool listAll(const std::string& directory, std::vector<FindRecord>& records);

    Socket control_;
    Socket data_;
    Socket listener_;
    std::string received_;
    DataMode mode_ = DataMode::Active;
    bool machineListing_ = false;
    bool transferOpen_ = false;
    bool finalReplyReceived_ = false;
    char currentType_ = 0;
    std::vector<FindRecord> found_;
    std::size_t nextFound_ = 0;
    ErrorCode lastError_ = 0;
    std::string lastResponse_;
};

} // namespace tessaro::ftp
