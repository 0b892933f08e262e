#pragma once
// Error numbers of the FTP layer. They keep the numbering of the Windows
// Internet API, so that messages read by operators and service staff
// ("... error code: 12003 ...") mean what they always meant.
//
//   code   meaning                                   reported when
//   2      file not found                            a local file cannot be opened
//   5      access denied                             a local file may not be read or written
//   6      invalid handle                            an operation runs without a connection
//   18     no more files                             a search found nothing (more)
//   29/30  write/read fault                          a local file fails while transferring
//   38     end of file reached                       a download ends before its announced size
//   87     invalid parameter                         a server name or port that cannot be used
//   12002  the operation timed out                   the server does not answer in time
//   12003  extended error: server reply               the server refused (4xx/5xx); the reply
//                                                    text replaces the formatted message
//   12004  internal error                            a reply that is not FTP
//   12007  server name not resolved                  host look-up failed
//   12029  cannot connect                            the server (or its data port) refused us
//   12030  connection aborted                        the server closed the connection
//   12110  transfer in progress                      a command while a transfer is open

#include <cstdint>
#include <string>

namespace tessaro::ftp {

using ErrorCode = std::uint32_t;

inline constexpr ErrorCode kFileNotFound = 2;
inline constexpr ErrorCode kAccessDenied = 5;
inline constexpr ErrorCode kInvalidHandle = 6;
inline constexpr ErrorCode kNoMoreFiles = 18;
inline constexpr ErrorCode kWriteFault = 29;
inline constexpr ErrorCode kReadFault = 30;
inline constexpr ErrorCode kHandleEof = 38;
inline constexpr ErrorCode kInvalidParameter = 87;
inline constexpr ErrorCode kTimeout = 12002;
inline constexpr ErrorCode kExtendedError = 12003;
inline constexpr ErrorCode kInternalError = 12004;
inline constexpr ErrorCode kNameNotResolved = 12007;
inline constexpr ErrorCode kCannotConnect = 12029;
inline constexpr ErrorCode kConnectionAborted = 12030;
inline constexpr ErrorCode kTransferInProgress = 12110;

// The system text of a code (no trailing line end); a generic text for codes
// outside the table.
std::string errorText(ErrorCode code);

// A local file-system errno as one of the codes above.
ErrorCode fromErrno(int err, ErrorCode otherwise);

} // namespace tessaro::ftp
