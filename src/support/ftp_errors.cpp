/*
 * Turns the FTP layer's error numbers into message text, and maps local file-system errno values
 * onto those same numbers so local and server failures share one numbering.
 */
#include "support/ftp_errors.h"

#include <cerrno>

namespace tessaro::ftp {

// Any code not listed in the switch, including numbers that ftp_errors.h does not define, falls
// through to the generic "Unknown error." text.
std::string errorText(ErrorCode code) {
    switch (code) {
    case kFileNotFound: return "The system cannot find the file specified.";
    case kAccessDenied: return "Access is denied.";
    case kInvalidHandle: return "The handle is invalid.";
    case kNoMoreFiles: return "There are no more files.";
    case kWriteFault: return "The system cannot write to the specified device.";
    case kReadFault: return "The system cannot read from the specified device.";
    case kHandleEof: return "Reached the end of the file.";
    case kInvalidParameter: return "The parameter is incorrect.";
    case kTimeout: return "The operation timed out";
    case kExtendedError: return "An extended error was returned from the server.";
    case kInternalError: return "An internal error occurred.";
    case kNameNotResolved: return "The server name or address could not be resolved";
    case kCannotConnect: return "A connection with the server could not be established";
    case kConnectionAborted: return "The connection with the server was terminated abnormally";
    case kTransferInProgress: return "There is already an FTP request in progress on this session.";
    default: return "Unknown error.";
    }
}

// A missing path or a non-directory path part gives file-not-found. Permission, read-only and
// directory-as-file failures give access-denied. Every other errno returns the caller's fallback,
// so EIO with kReadFault yields 30.
ErrorCode fromErrno(int err, ErrorCode otherwise) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return kFileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kAccessDenied;
    default: return otherwise;
    }
}

} // namespace tessaro::ftp
