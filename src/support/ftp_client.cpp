/*
 * Implements the FTP client on one shared FTP session. OpenConnection creates and keeps the
 * session, each later call fetches it through connection, which records an error when there is
 * none, and CloseConnection drops it. Each failure leaves a message in lastError_ naming the
 * failing operation. Status texts and transfer progress go to the optional events object. The
 * event pump runs between steps, so other events are handled during long work. Uploads and
 * downloads move the file in fixed-size blocks and check the caller's cancel flag between blocks.
 */
#include "support/ftp_client.h"

#include "platform/event_pump.h"
#include "support/ftp_session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace tessaro {
namespace {

using ftp::ErrorCode;

// Words naming the failing operation in the last error message.
constexpr const char* kOpOpenConnection = "OpenConnection";
constexpr const char* kOpSimplePut = "SimpleFtpPutFile";
constexpr const char* kOpSimpleGet = "SimpleFtpGetFile";
constexpr const char* kOpRename = "RenameFTPFile";
constexpr const char* kOpCreateDirectory = "CreateFTPDirectory";
constexpr const char* kOpRemoveDirectory = "RemoveFTPDirectory";
constexpr const char* kOpDelete = "DeleteFTPFile";
constexpr const char* kOpOpenPut = "FtpOpenFile:PutFile";
constexpr const char* kOpWrite = "InternetWriteFile";
constexpr const char* kOpWriteLast = "InternetWriteFile2"; // the final, shorter block
constexpr const char* kOpOpenGet = "FtpOpenFile:GetFile";
constexpr const char* kOpRead = "InternetReadFile";
constexpr const char* kOpReadLast = "InternetReadFile2"; // the final, shorter block
constexpr const char* kOpFindFirst = "FtpFindFirstFile";
constexpr const char* kOpGetDirectory = "FtpGetCurrentDirectory";
constexpr const char* kOpSetDirectory = "FtpSetCurrentDirectory";

constexpr const char* kStatusInit = "Connection inizialize...";
constexpr const char* kStatusOpen = "Connection Open...";
constexpr const char* kStatusConnect = "FTP Connect...";
constexpr const char* kStatusConnectFailed = "Error at OpenConnection";
constexpr const char* kStatusClose = "Close Connection";
constexpr const char* kStatusDone = "Done";

// Runs pending events; any handler can run inside this call, including one that sets a transfer's
// cancel flag.
void yield() { platform::doEvents(); }

// Strips spaces only, not tabs: "  a.txt " becomes "a.txt", and a name made only of spaces becomes
// "".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Caps a byte count at the largest 32-bit value for the progress event: 3000000000 becomes
// 2147483647.
std::int32_t clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// Closes the file when a File goes out of scope, so every early return closes it.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

cFTP::cFTP() = default;
cFTP::~cFTP() = default; // the session's destructor ends a transfer and says QUIT

// Created on first use; GetDirectoryListing resets it, so a pointer returned earlier does not
// outlive the next listing.
cDirList& cFTP::Directory() {
    if (!directory_) directory_ = std::make_unique<cDirList>();
    return *directory_;
}

void cFTP::recordError(const char* operation, ErrorCode code, const std::string& serverReply) {
    if (code == ftp::kExtendedError) {
        // The server explained itself: its words are the message.
        lastError_ = serverReply;
        return;
    }
    // Example: operation "DeleteFTPFile" with code C gives "DeleteFTPFile error code: C Message: "
    // followed by the session's text for C.
    lastError_ = std::string(operation) + " error code: " + std::to_string(code) + " Message: " + ftp::errorText(code);
}

void cFTP::recordError(const char* operation, const ftp::FtpSession& session) {
    recordError(operation, session.lastError(), session.lastResponse());
}

std::shared_ptr<ftp::FtpSession> cFTP::connection(const char* operation) {
    // Without an open session the call fails, with kInvalidHandle recorded under the caller's
    // operation name.
    if (!session_) recordError(operation, ftp::kInvalidHandle);
    return session_;
}

template <typename Call>
bool cFTP::run(const char* operation, Call call) {
    // Shared by the one-call operations: a missing session and a false result from call both
    // return false with lastError_ set.
    const auto session = connection(operation);
    if (!session) return false;
    if (call(*session)) return true;
    recordError(operation, *session);
    return false;
}

ftp::TransferType cFTP::transfer() const {
    // Any transfer type other than kTransferBinary selects an ASCII transfer.
    return transferType_ == kTransferBinary ? ftp::TransferType::Binary : ftp::TransferType::Ascii;
}

void cFTP::status(const std::string& text) {
    if (events_) events_->AggiornaStatus(text);
}

void cFTP::progress(std::int64_t done, std::int64_t total) {
    // A total of 0 would divide by zero, so empty transfers report no progress; example: 16384 of
    // 65536 bytes gives 25 percent.
    if (events_ == nullptr || total == 0) return;
    const float percent = static_cast<float>(done) / static_cast<float>(total) * 100.0f;
    events_->FileTransferProgress(clamp32(done), clamp32(total), percent);
}

bool cFTP::OpenConnection(const std::string& server, const std::string& user, const std::string& password) {
    status(kStatusInit);
    std::string finalStatus = kStatusDone;
    // The old session goes first, so a failed open leaves the client with no connection rather
    // than with the previous one.
    session_.reset();
    // Going online (the dial-up step) has nothing to do here and always succeeds,
    // and so does opening the session: both exist only to keep the status sequence.
    status(kStatusOpen);
    status(kStatusConnect);
    auto session = std::make_shared<ftp::FtpSession>();
    const auto mode = (connectionFlags_ & kModePassive) != 0 ? ftp::DataMode::Passive : ftp::DataMode::Active;
    const bool ok = session->connect(server, user, password, mode);
    if (ok) {
        // Only a session that connected is kept; on failure the session is destroyed after its
        // error is recorded.
        session_ = std::move(session);
    } else {
        recordError(kOpOpenConnection, *session);
        finalStatus = kStatusConnectFailed;
    }
    status(finalStatus);
    yield();
    return ok;
}

void cFTP::CloseConnection() {
    status(kStatusClose);
    // Dropping the session here ends it, unless a transfer in progress still holds a copy; in that
    // case it ends when that transfer returns.
    session_.reset();
    status(kStatusDone);
    yield();
}

bool cFTP::SimpleFTPPutFile(const std::string& localFile, const std::string& remoteFile) {
    // The local name comes first in both simple calls, while getFile takes the remote name first.
    return run(kOpSimplePut, [&](ftp::FtpSession& s) { return s.putFile(localFile, remoteFile, transfer()); });
}

bool cFTP::SimpleFTPGetFile(const std::string& localFile, const std::string& remoteFile) {
    return run(kOpSimpleGet, [&](ftp::FtpSession& s) { return s.getFile(remoteFile, localFile, transfer()); });
}

bool cFTP::RenameFTPFile(const std::string& existingName, const std::string& newName) {
    return run(kOpRename, [&](ftp::FtpSession& s) { return s.rename(existingName, newName); });
}

bool cFTP::CreateFTPDirectory(const std::string& directory) {
    return run(kOpCreateDirectory, [&](ftp::FtpSession& s) { return s.createDirectory(directory); });
}

bool cFTP::RemoveFTPDirectory(const std::string& directory) {
    return run(kOpRemoveDirectory, [&](ftp::FtpSession& s) { return s.removeDirectory(directory); });
}

bool cFTP::DeleteFTPFile(const std::string& remoteFile) {
    return run(kOpDelete, [&](ftp::FtpSession& s) { return s.deleteFile(remoteFile); });
}

bool cFTP::FtpUploadFile(std::string& localFile, std::string& remoteFile, bool& cancel) {
    // Both names are trimmed in place, so the caller sees the trimmed text afterwards.
    localFile = trimmed(localFile);
    remoteFile = trimmed(remoteFile);
    if (localFile.empty() || remoteFile.empty()) return false;
    if (events_) events_->FileTransferInit(remoteFile);
    // The session is held in a local copy, so a CloseConnection run by an event handler during a
    // yield does not destroy it in the middle of the transfer.
    const auto session = connection(kOpOpenPut);
    if (!session) return false;
    // The local file is opened first so that a missing one leaves no empty file on the server.
    File local(std::fopen(localFile.c_str(), "rb"));
    std::error_code sizeError;
    // A size that cannot be read sets sizeError and fails the open, as a missing file does.
    const auto total = local ? static_cast<std::int64_t>(std::filesystem::file_size(localFile, sizeError)) : 0;
    if (!local || sizeError) {
        recordError(kOpOpenPut, ftp::fromErrno(errno, ftp::kReadFault));
        return false;
    }
    if (!session->openWrite(remoteFile, transfer())) {
        recordError(kOpOpenPut, *session);
        return false;
    }

    // Example: with blocks of 4096 bytes, a 10000-byte file is sent as 2 full blocks and then a
    // rest of 1808 bytes.
    const std::int64_t blocks = total / static_cast<std::int64_t>(kBlockSize);
    const auto rest = static_cast<std::size_t>(total % static_cast<std::int64_t>(kBlockSize));
    char buffer[kBlockSize];
    std::int64_t sent = 0;
    bool ok = true;
    // One block from the local file to the server; false once recorded as failed.
    auto sendBlock = [&](std::size_t length, const char* operation) {
        if (std::fread(buffer, 1, length, local.get()) != length) {
            recordError(operation, ftp::kReadFault);
            return false;
        }
        if (!session->writeBlock(buffer, length)) {
            recordError(operation, *session);
            return false;
        }
        return true;
    };
    // cancel is read before each block; because yield runs events between blocks, a handler may
    // set it there, and the upload stops at the next block boundary.
    for (std::int64_t i = 0; i < blocks && ok; ++i) {
        if (cancel || !sendBlock(kBlockSize, kOpWrite)) {
            ok = false;
            break;
        }
        yield();
        sent += static_cast<std::int64_t>(kBlockSize);
        progress(sent, total);
    }
    // A cancel set during the last yield also stops the rest block.
    if (ok && cancel) ok = false;
    if (ok && rest != 0) ok = sendBlock(rest, kOpWriteLast);
    // closeTransfer runs on every path past openWrite, including failed and cancelled ones; its
    // answer decides success only when all data was sent.
    const bool confirmed = session->closeTransfer();
    if (ok && !confirmed) {
        // The server refused the data after all (full disk, quota): not a success.
        recordError(rest != 0 ? kOpWriteLast : kOpWrite, *session);
        ok = false;
    }
    if (ok) {
        yield();
        // The final report is total of total, that is 100 percent, even for a file smaller than
        // one block.
        progress(total, total);
    }
    return ok;
}

bool cFTP::FtpDownloadFile(std::string& localFile, std::string& remoteFile, bool& cancel) {
    localFile = trimmed(localFile);
    remoteFile = trimmed(remoteFile);
    bool ok = false;
    bool localCreated = false;
    if (!localFile.empty() && !remoteFile.empty()) {
        if (events_) events_->FileTransferInit(remoteFile);
        const std::int32_t size = GetFTPFileSize(remoteFile);
        yield();
        // Only a positive listed size starts a transfer: a missing file (-1), a failed lookup (-2)
        // or an empty file (0) leaves ok false.
        const auto session = size > 0 ? connection(kOpOpenGet) : nullptr;
        if (session) {
            if (!session->openRead(remoteFile, transfer())) {
                recordError(kOpOpenGet, *session);
                return false;
            }
            yield();
            // Truncated, so that a longer old file leaves no stale tail behind.
            File local(std::fopen(localFile.c_str(), "wb"));
            if (!local) {
                recordError(kOpOpenGet, ftp::fromErrno(errno, ftp::kWriteFault));
                session->closeTransfer();
                return false;
            }
            localCreated = true;
            const bool textMode = transfer() == ftp::TransferType::Ascii;
            char buffer[kBlockSize];
            std::int64_t received = 0;
            ok = true;
            // One block from the server to the local file; a block cut short means the data ended early.
            auto receiveBlock = [&](std::size_t length, const char* operation, std::size_t& got) {
                if (!session->readBlock(buffer, length, got)) {
                    recordError(operation, *session);
                    return false;
                }
                // Binary data must arrive in full; text may shrink or grow on the way.
                if (got < length && !textMode) {
                    recordError(operation, ftp::kHandleEof);
                    return false;
                }
                if (got > 0 && std::fwrite(buffer, 1, got, local.get()) != got) {
                    recordError(operation, ftp::kWriteFault);
                    return false;
                }
                received += static_cast<std::int64_t>(got);
                return true;
            };
            // Example: with blocks of 4096 bytes and a listed size of 9000, two full blocks are
            // read, then a last block of 808 bytes.
            const std::int64_t blocks = size / static_cast<std::int32_t>(kBlockSize);
            const auto rest = static_cast<std::size_t>(size % static_cast<std::int32_t>(kBlockSize));
            std::size_t got = 0;
            for (std::int64_t i = 0; i < blocks && ok; ++i) {
                if (cancel || !receiveBlock(kBlockSize, kOpRead, got)) {
                    ok = false;
                    break;
                }
                yield();
                progress(received, size);
            }
            if (ok && cancel) ok = false;
            if (ok && rest != 0) ok = receiveBlock(rest, kOpReadLast, got);
            // A text transfer may grow on the way (the server turns LF into CR LF):
            // the listed size is only an estimate there, so read on to the end.
            while (ok && textMode) {
                if (cancel) {
                    ok = false;
                    break;
                }
                ok = receiveBlock(kBlockSize, kOpRead, got);
                // A read that returns no bytes ends the text loop; a failed read ends it through
                // ok.
                if (got == 0) break;
                yield();
                progress(received, std::max<std::int64_t>(size, received));
            }
            // The file is closed here, before the transfer is closed, so that a write error on
            // close, such as a full disk, still fails the download.
            if (std::fclose(local.release()) != 0 && ok) {
                recordError(kOpReadLast, ftp::kWriteFault);
                ok = false;
            }
            // A download closed at its announced size may draw a 426 from the server: not our failure.
            session->closeTransfer();
            if (ok) {
                yield();
                progress(received, received);
            }
        }
    }
    // A cancelled download deletes the partial local file; a download that failed for another
    // reason keeps what was written.
    if (cancel && localCreated) {
        yield();
        std::error_code ignored;
        std::filesystem::remove(localFile, ignored);
    }
    yield();
    return ok;
}

std::int32_t cFTP::GetFTPFileSize(const std::string& remoteFile) {
    const auto session = connection(kOpFindFirst);
    // Returns -2 with lastError_ set when there is no session or the search fails, and -1 with no
    // error when nothing matches.
    if (!session) return -2;
    // Blanks cannot travel in a search pattern; "?" stands for each of them.
    std::string pattern = remoteFile;
    std::replace(pattern.begin(), pattern.end(), ' ', '?');
    // Takes the name after the last '/', or the whole name when there is none: "pub/a b.txt" gives
    // "a b.txt", searched with the pattern "pub/a?b.txt".
    const std::string wanted = remoteFile.substr(remoteFile.rfind('/') + 1);
    ftp::FindRecord record;
    if (!session->findFirst(pattern, record)) {
        if (session->lastError() == ftp::kNoMoreFiles) return -1;
        recordError(kOpFindFirst, *session);
        return -2;
    }
    // "?" also matches other characters: prefer the entry that carries the exact name.
    ftp::FindRecord other;
    // The loop stops at the first exact match or when findNext runs out; with no exact match, the
    // first entry found is kept.
    while (record.name != wanted && session->findNext(other))
        if (other.name == wanted) record = other;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(record.size & 0xFFFFFFFFu));
}

std::string cFTP::GetFTPDirectory() {
    std::string directory;
    if (!run(kOpGetDirectory, [&](ftp::FtpSession& s) { return s.currentDirectory(directory); })) return {};
    // Remembered for the status texts of GetDirectoryListing.
    lastDirectory_ = directory;
    return directory;
}

bool cFTP::SetFTPDirectory(const std::string& directory) {
    const bool ok = run(kOpSetDirectory, [&](ftp::FtpSession& s) { return s.setCurrentDirectory(directory); });
    // A successful change stores the name as given, which may be relative, for the listing's
    // status text.
    if (ok) lastDirectory_ = directory;
    yield();
    return ok;
}

void cFTP::addToDirectory(const ftp::FindRecord& record) {
    Directory().Add(record.attributes, record.creationTime, record.lastAccessTime, record.lastWriteTime,
                    static_cast<std::int64_t>(record.size), record.name);
}

cDirList* cFTP::GetDirectoryListing(const std::string& pattern) {
    // The previous listing is discarded even when this search fails, so a failure returns nullptr
    // and leaves no list.
    directory_.reset();
    status("FindFirstFile in \"" + lastDirectory_ + "\"");
    yield();
    const auto session = connection(kOpFindFirst);
    if (!session) return nullptr;
    ftp::FindRecord record;
    const bool found = session->findFirst(pattern, record);
    yield();
    if (!found) {
        // An empty folder (no more files) is no failure, but still gives no list.
        if (session->lastError() != ftp::kNoMoreFiles) recordError(kOpFindFirst, *session);
        return nullptr;
    }
    // Entries go through cDirList::Add, so a name repeated with different case is kept only once.
    addToDirectory(record);
    status("FindNextFile in \"" + lastDirectory_ + "\"");
    yield();
    // The listing was read in full by findFirst: findNext ends only with "no more files".
    while (session->findNext(record)) {
        yield();
        addToDirectory(record);
    }
    status(kStatusDone);
    yield();
    // The listing is owned by this client and stays valid until the next listing or the client's
    // destruction.
    return &Directory();
}

} // namespace tessaro
