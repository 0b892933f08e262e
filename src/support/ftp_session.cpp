/*
 * Implements an FTP client that uses one control socket plus a data or listener socket for each
 * transfer. Every command goes through command(), which sends one CRLF-ended line and reads a
 * reply that may span several lines, buffered in received_. Failures land in lastError_ through
 * fail(), which closes every socket on a lost or late reply. A transfer runs setType, prepareData,
 * openData, readBlock or writeBlock, then closeTransfer, and while transferOpen_ is set other
 * commands are refused. Listings come through that same path, are parsed into FindRecords,
 * filtered by findFirst and handed out one by one by findNext.
 */
#include "support/ftp_session.h"

#include "support/text_fold.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <memory>
#include <netinet/in.h>

namespace tessaro::ftp {
namespace {

// Control replies and data moves each get 30 s per wait; QUIT in the destructor gets only 1 s, so
// teardown stays short.
constexpr std::uint16_t kDefaultPort = 21;
constexpr int kReplyTimeoutMs = 30000;
constexpr int kDataTimeoutMs = 30000;
constexpr int kQuitTimeoutMs = 1000;
// A control line still without '\n' after more than 64 KiB of buffered bytes ends readLine with
// kInternalError; a listing beyond 64 MiB ends listAll the same way.
constexpr std::size_t kMaxLineLength = 64 * 1024;
constexpr std::size_t kMaxListingBytes = 64 * 1024 * 1024;
// Buffer size for getFile and putFile; a read shorter than this marks the end of the data.
constexpr std::size_t kFileChunk = 64 * 1024;

// Reply codes the layer tells apart.
constexpr int kReplyReadyLater = 120;
// Standard meanings: 331 user accepted, password needed; 257 PWD's path reply; 227/229 passive and
// extended passive port; 350 RNFR accepted, RNTO pending; 500/501/502 are the refusals that make
// listAll drop MLSD.
constexpr int kReplyNeedPassword = 331;
constexpr int kReplyPathCreated = 257;
constexpr int kReplyPassive = 227;
constexpr int kReplyExtendedPassive = 229;
constexpr int kReplyNeedRename = 350;
constexpr int kReplyNotImplemented = 502;
constexpr int kReplyUnknownCommand = 500;
constexpr int kReplyBadArguments = 501;

// "host", "host:port", "[v6]:port" or a bare IPv6 literal.
bool splitServer(std::string_view server, std::string& host, std::uint16_t& port) {
    // The port stays 21 unless one is given. "[::1]:2121" gives host ::1 and port 2121; "h:2121"
    // gives h and 2121; "::1" has two colons, so the whole text becomes the host with port 21.
    port = kDefaultPort;
    std::string_view portText;
    bool hasPort = false;
    if (!server.empty() && server.front() == '[') {
        const auto close = server.find(']');
        if (close == std::string_view::npos) return false;
        host = std::string(server.substr(1, close - 1));
        if (close + 1 < server.size()) {
            // After ']' only ":port" may follow, so "[::1]x" is rejected.
            if (server[close + 1] != ':') return false;
            hasPort = true;
            portText = server.substr(close + 2);
        }
    } else if (const auto colon = server.find(':');
               colon != std::string_view::npos && server.find(':', colon + 1) == std::string_view::npos) {
        host = std::string(server.substr(0, colon));
        hasPort = true;
        portText = server.substr(colon + 1);
    } else {
        host = std::string(server);
    }
    if (host.empty()) return false;
    if (!hasPort) return true;
    unsigned value = 0;
    // The whole port text must be digits in 1..65535: "h:", "h:0" and "h:21x" all return false.
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    if (ec != std::errc() || end != portText.data() + portText.size() || value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// The numbers of "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)".
bool passivePort(const std::string& text, std::uint16_t& port) {
    // Skips to each run of digits after '(' (or after the code and space when there is no
    // parenthesis) and reads six numbers of 0..255. Only the last two are used, because the
    // connection goes to the control peer's address: (192,168,1,2,19,137) gives 19*256+137 = 5001.
    int numbers[6] = {};
    std::size_t at = text.find('(');
    at = at == std::string::npos ? 4 : at + 1;
    for (int i = 0; i < 6; ++i) {
        while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), numbers[i]);
        if (ec != std::errc() || numbers[i] < 0 || numbers[i] > 255) return false;
        at = static_cast<std::size_t>(end - text.data());
    }
    port = static_cast<std::uint16_t>(numbers[4] * 256 + numbers[5]);
    return true;
}

// The port of "229 Entering Extended Passive Mode (|||port|)".
bool extendedPassivePort(const std::string& text, std::uint16_t& port) {
    const auto open = text.find("(|||");
    if (open == std::string::npos) return false;
    unsigned value = 0;
    // The digits right after "(|||" must be 1..65535 and end at '|': "(|||5001|)" gives 5001.
    const char* begin = text.data() + open + 4;
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    if (ec != std::errc() || value == 0 || value > 65535 || *end != '|') return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

std::string activeCommand(const sockaddr_storage& address) {
    const std::uint16_t port = portOf(address);
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
        return "EPRT |2|" + std::string(text) + "|" + std::to_string(port) + "|";
    }
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    std::string host = text;
    std::replace(host.begin(), host.end(), '.', ',');
    return "PORT " + host + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
}

// The folder named in PWD's reply: 257 "/the ""quoted"" path" is created.
std::string quotedPath(const std::string& text) {
    // Without quotes, everything after the code and space is taken. Inside quotes a doubled quote
    // stands for one quote and a single quote ends the path: 257 "/a ""b""" gives /a "b".
    const auto open = text.find('"');
    if (open == std::string::npos) return text.size() > 4 ? text.substr(4) : std::string();
    std::string path;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                path += '"';
                ++i;
            } else {
                break;
            }
        } else {
            path += text[i];
        }
    }
    return path;
}

struct FileCloser {
    // unique_ptr calls its deleter only for a non-null pointer, so fclose never sees null.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

// Best effort: an open transfer is closed, then QUIT is sent and one chunk of the answer is
// awaited for at most 1 s; every result is ignored.
FtpSession::~FtpSession() {
    if (transferOpen_) closeTransfer();
    if (control_.isOpen() && control_.sendAll("QUIT\r\n", 6, kQuitTimeoutMs) == 0) {
        std::size_t got = 0;
        char buffer[256];
        control_.readSome(buffer, sizeof buffer, got, kQuitTimeoutMs);
    }
}

bool FtpSession::fail(ErrorCode code) {
    // Always returns false, so callers can write return fail(code). Other codes leave the
    // connection usable; after an abort or time-out, later calls fail in sendCommand.
    lastError_ = code;
    if (code == kConnectionAborted || code == kTimeout) {
        // The control connection cannot be trusted after a lost or late reply.
        control_.close();
        data_.close();
        listener_.close();
        transferOpen_ = false;
    }
    return false;
}

bool FtpSession::readLine(std::string& line) {
    for (;;) {
        // received_ may hold bytes beyond the current line, such as the start of the next reply;
        // they stay buffered for the next call. A trailing CR is stripped, so both CRLF and bare
        // LF lines work.
        if (const auto end = received_.find('\n'); end != std::string::npos) {
            line = received_.substr(0, end);
            received_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        if (received_.size() > kMaxLineLength) return fail(kInternalError);
        char buffer[4096];
        std::size_t got = 0;
        if (const ErrorCode e = control_.readSome(buffer, sizeof buffer, got, kReplyTimeoutMs); e != 0) return fail(e);
        // readSome reporting 0 bytes means the server closed the control connection.
        if (got == 0) return fail(kConnectionAborted);
        received_.append(buffer, got);
    }
}

bool FtpSession::readReply(Reply& reply) {
    std::string line;
    if (!readLine(line)) return false;
    auto isCode = [](std::string_view l) {
        return l.size() >= 3 && std::all_of(l.begin(), l.begin() + 3, [](char c) { return c >= '0' && c <= '9'; });
    };
    // The code is the first three digits. A '-' after them opens a multi-line reply that ends at a
    // line starting with the same code and a space, or a line that is just the code: "230-Hello",
    // "more", "230 Done" become one reply with code 230 and the three lines joined by CR LF.
    if (!isCode(line)) return fail(kInternalError);
    std::from_chars(line.data(), line.data() + 3, reply.code);
    reply.text = line;
    if (line.size() > 3 && line[3] == '-') {
        const std::string last = line.substr(0, 3) + " ";
        do {
            if (!readLine(line)) return false;
            reply.text += "\r\n" + line;
        } while (line.compare(0, 4, last) != 0 && line != last.substr(0, 3));
    }
    // Only complete replies update lastResponse_, which listAll and callers read after a failure.
    lastResponse_ = reply.text;
    return true;
}

bool FtpSession::sendCommand(const std::string& line) {
    // Once fail() has closed the control connection, later commands keep reporting the abort
    // instead of an invalid handle.
    if (!control_.isOpen()) return fail(lastError_ == kConnectionAborted ? kConnectionAborted : kInvalidHandle);
    if (line.find_first_of("\r\n") != std::string::npos) return fail(kInvalidParameter); // no smuggled commands
    const std::string wire = line + "\r\n";
    if (const ErrorCode e = control_.sendAll(wire.data(), wire.size(), kReplyTimeoutMs); e != 0) return fail(e);
    return true;
}

bool FtpSession::command(const std::string& line, Reply& reply) {
    // While a transfer is open its final reply is still owed on the control connection and would
    // be taken as the answer to another command.
    if (transferOpen_) return fail(kTransferInProgress);
    return sendCommand(line) && readReply(reply);
}

bool FtpSession::expectCompletion(const std::string& line) {
    Reply reply;
    if (!command(line, reply)) return false;
    // kind() is the first digit; only 2xx counts as done, and anything else, 1xx and 3xx included,
    // becomes kExtendedError.
    return reply.kind() == 2 ? true : fail(kExtendedError);
}

bool FtpSession::connect(std::string_view server, const std::string& user, const std::string& password,
                         DataMode mode) {
    // State from an earlier session is reset; currentType_ 0 makes the first setType send TYPE.
    control_.close();
    received_.clear();
    currentType_ = 0;
    machineListing_ = false;
    mode_ = mode;
    std::string host;
    std::uint16_t port = kDefaultPort;
    if (!splitServer(server, host, port)) return fail(kInvalidParameter);
    if (const ErrorCode e = control_.connectTo(host, port, kReplyTimeoutMs); e != 0) return fail(e);

    Reply reply;
    // 120 means the server will be ready later; replies are read until another code comes.
    do {
        if (!readReply(reply)) return false;
    } while (reply.code == kReplyReadyLater);
    if (reply.kind() != 2) {
        control_.close();
        return fail(kExtendedError);
    }
    if (!command("USER " + user, reply)) return false;
    // PASS is sent only when USER answers 331; a 2xx to USER alone logs in.
    if (reply.code == kReplyNeedPassword && !command("PASS " + password, reply)) return false;
    if (reply.kind() != 2) {
        control_.close();
        return fail(kExtendedError);
    }
    const std::string loginReply = reply.text;
    // Machine listings when the server offers them; LIST otherwise.
    if (command("FEAT", reply) && reply.kind() == 2) {
        std::size_t at = 0;
        while ((at = reply.text.find('\n', at)) != std::string::npos) {
            ++at;
            const auto first = reply.text.find_first_not_of(' ', at);
            if (first != std::string::npos && foldCase(std::string_view(reply.text).substr(first, 4)) == "mlst")
                machineListing_ = true;
        }
    }
    // Only a FEAT failure that closed the connection makes connect fail. Otherwise the login reply
    // and a clear error are restored, because a refused FEAT has overwritten both.
    if (!control_.isOpen()) return false;
    lastResponse_ = loginReply;
    lastError_ = 0;
    return true;
}

bool FtpSession::currentDirectory(std::string& directory) {
    Reply reply;
    if (!command("PWD", reply)) return false;
    if (reply.code != kReplyPathCreated) return fail(kExtendedError);
    directory = quotedPath(reply.text);
    return true;
}

bool FtpSession::setCurrentDirectory(const std::string& directory) { return expectCompletion("CWD " + directory); }
bool FtpSession::createDirectory(const std::string& directory) { return expectCompletion("MKD " + directory); }
bool FtpSession::removeDirectory(const std::string& directory) { return expectCompletion("RMD " + directory); }
bool FtpSession::deleteFile(const std::string& name) { return expectCompletion("DELE " + name); }

bool FtpSession::rename(const std::string& from, const std::string& to) {
    Reply reply;
    if (!command("RNFR " + from, reply)) return false;
    if (reply.code != kReplyNeedRename) return fail(kExtendedError);
    return expectCompletion("RNTO " + to);
}

bool FtpSession::setType(TransferType type) {
    const char wanted = type == TransferType::Binary ? 'I' : 'A';
    if (currentType_ == wanted) return true;
    if (!expectCompletion(std::string("TYPE ") + wanted)) return false;
    currentType_ = wanted;
    return true;
}

// Passive: connect now to the port the server names (at the control
// connection's own peer address, never at an address taken from the reply).
// Active: listen on the control connection's local address and announce it.
bool FtpSession::prepareData() {
    // Any leftover data or listener socket is dropped before a new one is set up.
    data_.close();
    listener_.close();
    Reply reply;
    // The control connection's family picks the commands: EPSV or EPRT for IPv6, PASV or PORT for
    // IPv4.
    const bool v6 = control_.peerAddress().ss_family == AF_INET6;
    if (mode_ == DataMode::Passive) {
        std::uint16_t port = 0;
        if (!command(v6 ? "EPSV" : "PASV", reply)) return false;
        if (reply.code != (v6 ? kReplyExtendedPassive : kReplyPassive)) return fail(kExtendedError);
        if (!(v6 ? extendedPassivePort(reply.text, port) : passivePort(reply.text, port))) return fail(kInternalError);
        if (const ErrorCode e = data_.connectTo(withPort(control_.peerAddress(), port), kDataTimeoutMs); e != 0)
            return fail(e);
        return true;
    }
    // listenOn binds the local address with port 0, so the announced port is whatever the kernel
    // assigned.
    if (const ErrorCode e = listener_.listenOn(control_.localAddress()); e != 0) return fail(e);
    if (!command(activeCommand(listener_.localAddress()), reply)) return false;
    return reply.kind() == 2 ? true : fail(kExtendedError);
}

bool FtpSession::openData(const std::string& line) {
    if (transferOpen_) return fail(kTransferInProgress);
    if (!prepareData()) return false;
    Reply reply;
    if (!command(line, reply)) return false;
    // 1xx means the transfer starts and a final reply follows later; 2xx means it is already over.
    // Anything else drops the prepared sockets.
    if (reply.kind() != 1 && reply.kind() != 2) {
        data_.close();
        listener_.close();
        return fail(kExtendedError);
    }
    finalReplyReceived_ = reply.kind() == 2; // nothing to move: some servers answer at once
    // In active mode the server connects after its 1xx reply, so the accept waits only then; the
    // listener is closed whether or not a peer came.
    if (mode_ == DataMode::Active && !finalReplyReceived_) {
        const ErrorCode e = listener_.acceptOne(data_, kDataTimeoutMs);
        listener_.close();
        if (e != 0) return fail(e);
    }
    transferOpen_ = true;
    return true;
}

// TYPE goes first because command() refuses everything once the transfer is open.
bool FtpSession::openRead(const std::string& remote, TransferType type) {
    return setType(type) && openData("RETR " + remote);
}

bool FtpSession::openWrite(const std::string& remote, TransferType type) {
    return setType(type) && openData("STOR " + remote);
}

// Loops until n bytes have arrived or the server has closed the data connection. After that close
// data_ stays closed, so further calls return true with got 0. Errors set lastError_ without
// fail(), leaving the transfer open for closeTransfer().
bool FtpSession::readBlock(char* buffer, std::size_t n, std::size_t& got) {
    got = 0;
    if (!transferOpen_) return fail(kInvalidHandle);
    while (got < n && data_.isOpen()) {
        std::size_t chunk = 0;
        if (const ErrorCode e = data_.readSome(buffer + got, n - got, chunk, kDataTimeoutMs); e != 0) {
            lastError_ = e;
            return false;
        }
        if (chunk == 0) {
            data_.close();
            break;
        }
        got += chunk;
    }
    return true;
}

bool FtpSession::writeBlock(const char* data, std::size_t n) {
    // Once a read has seen the end of the data, data_ is closed, so writing then fails with
    // kInvalidHandle.
    if (!transferOpen_ || !data_.isOpen()) return fail(kInvalidHandle);
    if (const ErrorCode e = data_.sendAll(data, n, kDataTimeoutMs); e != 0) {
        lastError_ = e;
        return false;
    }
    return true;
}

bool FtpSession::closeTransfer() {
    if (!transferOpen_) return fail(kInvalidHandle);
    // Closing the data socket ends an upload for the server; the final reply is then read, unless
    // openData already got a 2xx.
    data_.close();
    listener_.close();
    transferOpen_ = false;
    if (finalReplyReceived_) return true;
    Reply reply;
    if (!readReply(reply)) return false;
    return reply.kind() == 2 ? true : fail(kExtendedError);
}

bool FtpSession::listAll(const std::string& directory, std::vector<FindRecord>& records) {
    // An empty directory sends MLSD or LIST bare, which lists the current folder.
    const std::string argument = directory.empty() ? std::string() : " " + directory;
    bool machine = machineListing_;
    // Listings are fetched in ASCII type, which also sets currentType_ for later transfers.
    if (!setType(TransferType::Ascii)) return false;
    if (machine && !openData("MLSD" + argument)) {
        // A server that announced MLST but refuses the command gets LIST from now on.
        const bool refused = lastError_ == kExtendedError &&
                             (lastResponse_.starts_with(std::to_string(kReplyUnknownCommand)) ||
                              lastResponse_.starts_with(std::to_string(kReplyBadArguments)) ||
                              lastResponse_.starts_with(std::to_string(kReplyNotImplemented)));
        if (!refused) return false;
        machine = machineListing_ = false;
    }
    if (!machine && !openData("LIST" + argument)) return false;

    // The whole listing is read into text first; a short block from readBlock means the data
    // connection closed. Every failure still calls closeTransfer, so the session leaves the
    // transfer state.
    std::string text;
    char buffer[8192];
    for (;;) {
        std::size_t got = 0;
        if (!readBlock(buffer, sizeof buffer, got)) {
            closeTransfer();
            return false;
        }
        text.append(buffer, got);
        if (got < sizeof buffer) break;
        if (text.size() > kMaxListingBytes) {
            closeTransfer();
            return fail(kInternalError);
        }
    }
    if (!closeTransfer()) return false;

    // now is taken once, so every Unix line without a year is dated against the same moment. Lines
    // split on '\n' with a trailing CR removed, the last line may lack '\n', and lines the parser
    // rejects ("total 12", blanks) are skipped. records is appended to, not cleared.
    const std::time_t now = std::time(nullptr);
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto record = machine ? parseMlsdLine(line) : parseListLine(line, now)) records.push_back(*record);
        at = end + 1;
    }
    return true;
}

bool FtpSession::findFirst(std::string_view pattern, FindRecord& record) {
    found_.clear();
    nextFound_ = 0;
    std::string directory;
    std::string_view namePattern = pattern;
    if (const auto slash = pattern.rfind('/'); slash != std::string_view::npos) {
        directory = std::string(pattern.substr(0, slash == 0 ? 1 : slash));
        namePattern = pattern.substr(slash + 1);
    }
    std::vector<FindRecord> all;
    if (!listAll(directory, all)) return false;
    // Entries are moved out of the full listing, and names that do not match are discarded.
    for (auto& entry : all)
        if (matchesPattern(entry.name, namePattern)) found_.push_back(std::move(entry));
    // With no matches, findNext sets kNoMoreFiles.
    return findNext(record);
}

bool FtpSession::findNext(FindRecord& record) {
    // Reaching the end sets kNoMoreFiles directly, without fail(), so the sockets stay as they
    // are.
    if (nextFound_ >= found_.size()) {
        lastError_ = kNoMoreFiles;
        return false;
    }
    record = found_[nextFound_++];
    return true;
}

bool FtpSession::getFile(const std::string& remote, const std::string& local, TransferType type) {
    if (!openRead(remote, type)) return false;
    // The remote side is opened before the local file is created, so a refused RETR leaves no
    // empty local file.
    File file(std::fopen(local.c_str(), "wb"));
    if (!file) {
        const ErrorCode e = fromErrno(errno, kWriteFault);
        closeTransfer();
        return fail(e);
    }
    std::vector<char> buffer(kFileChunk);
    bool ok = true;
    for (;;) {
        std::size_t got = 0;
        if (!readBlock(buffer.data(), buffer.size(), got)) {
            ok = false;
            break;
        }
        if (got > 0 && std::fwrite(buffer.data(), 1, got, file.get()) != got) {
            lastError_ = kWriteFault;
            ok = false;
            break;
        }
        // A short block is the end of the data, because readBlock returns less than asked only
        // when the server has closed.
        if (got < buffer.size()) break;
    }
    // closeTransfer may overwrite lastError_, so the error that stopped the loop is the one
    // reported. After a clean loop, a failed confirmation or fclose still makes the download fail,
    // and the local file is removed.
    const ErrorCode readError = lastError_;
    const bool confirmed = closeTransfer();
    if (!ok) lastError_ = readError;
    ok = ok && confirmed && std::fclose(file.release()) == 0;
    if (!ok) std::remove(local.c_str()); // no half file under the wanted name
    return ok;
}

bool FtpSession::putFile(const std::string& local, const std::string& remote, TransferType type) {
    // The local file is opened first, so a missing file fails before anything is created on the
    // server.
    File file(std::fopen(local.c_str(), "rb"));
    if (!file) return fail(fromErrno(errno, kReadFault));
    if (!openWrite(remote, type)) return false;
    std::vector<char> buffer(kFileChunk);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        // The write error is saved before closeTransfer, whose reply reading may replace
        // lastError_.
        if (got > 0 && !writeBlock(buffer.data(), got)) {
            const ErrorCode e = lastError_;
            closeTransfer();
            return fail(e);
        }
        // fread returning less than a full chunk means end of file or a read error; ferror tells
        // the two apart.
        if (got < buffer.size()) {
            if (std::ferror(file.get())) {
                closeTransfer();
                return fail(kReadFault);
            }
            break;
        }
    }
    // The server's final reply decides the result.
    return closeTransfer();
}

} // namespace tessaro::ftp
