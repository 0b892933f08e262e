#pragma once
// cFTP: the FTP client of the support code. It connects to one server, moves
// files block by block with progress events, lists and changes directories,
// and keeps the text of the last failure for the caller. No call throws;
// each failure is a false (or -1/-2/""/null) result plus GetLastErrorMessage().
//
// Failure messages read: operation word + " error code: " + number +
// " Message: " + text, with the numbers of ftp_errors.h; when the server
// refused (code 12003) the message is the server's own reply instead.
//
// Single-threaded and blocking; transfers and listings run the caller's
// event pump between blocks and entries, so a cancel button keeps working.

#include "support/dir_list.h"
#include "support/ftp_errors.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tessaro {

namespace ftp {
class FtpSession;
struct FindRecord;
enum class TransferType;
} // namespace ftp

// Receives the events of one cFTP object, synchronously on the caller's thread.
class cFTPEvents {
public:
    virtual ~cFTPEvents() = default;
    // Once at the start of FtpUploadFile / FtpDownloadFile.
    virtual void FileTransferInit(const std::string& remoteFile) { (void)remoteFile; }
    // After every block of FtpUploadFile / FtpDownloadFile (only for non-empty files).
    virtual void FileTransferProgress(std::int32_t transferred, std::int32_t total, float percent) {
        (void)transferred, (void)total, (void)percent;
    }
    // Steps of OpenConnection, CloseConnection and GetDirectoryListing.
    virtual void AggiornaStatus(const std::string& status) { (void)status; }
};

class cFTP {
public:
    static constexpr std::int32_t kTransferAscii = 1;
    static constexpr std::int32_t kTransferBinary = 2;
    static constexpr std::int32_t kModeActive = 0;
    static constexpr std::int32_t kModePassive = 0x08000000;
    static constexpr std::size_t kBlockSize = 255;

    cFTP();
    ~cFTP(); // closes the connection and any open transfer
    cFTP(const cFTP&) = delete;
    cFTP& operator=(const cFTP&) = delete;

    // The sink stays owned by the caller and must outlive its use (nullptr: no events).
    void setEventSink(cFTPEvents* sink) { events_ = sink; }

    cDirList& Directory();                  // the last listing (an empty list when none)
    std::string GetLastErrorMessage() const { return lastError_; }
    void SetTransferASCII() { transferType_ = kTransferAscii; }
    void SetTransferBinary() { transferType_ = kTransferBinary; }
    void SetModeActive() { connectionFlags_ = kModeActive; }   // applies at the next OpenConnection
    void SetModePassive() { connectionFlags_ = kModePassive; } // applies at the next OpenConnection
    std::int32_t transferType() const { return transferType_; }
    std::int32_t connectionFlags() const { return connectionFlags_; }
    bool IsActiveConnetion() const { return session_ != nullptr; } // a connection is held

    // server is "host" (port 21) or "host:port"; true when logged in.
    bool OpenConnection(const std::string& server, const std::string& user, const std::string& password);
    void CloseConnection();

    bool SimpleFTPPutFile(const std::string& localFile, const std::string& remoteFile);
    bool SimpleFTPGetFile(const std::string& localFile, const std::string& remoteFile);
    bool RenameFTPFile(const std::string& existingName, const std::string& newName);
    bool CreateFTPDirectory(const std::string& directory);
    bool RemoveFTPDirectory(const std::string& directory);
    bool DeleteFTPFile(const std::string& remoteFile);

    // Block-wise transfers (255 bytes) with progress; both names are trimmed in
    // place; `cancel` is looked at before every block. A cancelled upload
    // leaves the partial remote file; a cancelled download deletes the local one.
    bool FtpUploadFile(std::string& localFile, std::string& remoteFile, bool& cancel);
    bool FtpDownloadFile(std::string& localFile, std::string& remoteFile, bool& cancel);

    // Size in bytes (low 32 bits); -1 when no such file (message unchanged), -2 on other failures.
    std::int32_t GetFTPFileSize(const std::string& remoteFile);
    std::string LastFTPDirectory() const { return lastDirectory_; }
    std::string GetFTPDirectory();                  // the server's current folder; "" on failure
    bool SetFTPDirectory(const std::string& directory);
    // Lists the current folder's names matching pattern ("*.*": all) into
    // Directory(); nullptr when nothing matched or the listing failed.
    cDirList* GetDirectoryListing(const std::string& pattern);

private:
    void recordError(const char* operation, ftp::ErrorCode code, const std::string& serverReply = {});
    void recordError(const char* operation, const ftp::FtpSession& session); // with its last error
    std::shared_ptr<ftp::FtpSession> connection(const char* operation);
    template <typename Call>
    bool run(const char* operation, Call call);
    ftp::TransferType transfer() const;
    void status(const std::string& text);
    void progress(std::int64_t done, std::int64_t total);
    void addToDirectory(const ftp::FindRecord& record);

    cFTPEvents* events_ = nullptr;
    std::shared_ptr<ftp::FtpSession> session_; // shared: a transfer keeps it alive if a handler closes the connection
    std::int32_t transferType_ = kTransferAscii;
    std::int32_t connectionFlags_ = kModeActive;
    std::string lastError_;
    std::unique_ptr<cDirList> directory_;
    std::string lastDirectory_ = "/";
};

} // namespace tessaro
