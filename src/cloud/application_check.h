#pragma once
// The FTP side of an account: is the device's application published there?

#include "support/ftp_client.h"

#include <memory>
#include <string>

namespace tessaro::cloud {

// Verifica_ApplicationID_Ftp. applicationId is "FFF-AAA-BBB": FFF must equal
// the last three characters of pathFtp, and the folder "AAA-BBB" must be
// listed under pathFtp on dominioFtp ("host" or "host:port"). mFTP is created
// on first use, in active mode when modeFtp is exactly "active" (else
// passive), binary; an existing one keeps its mode. The connection is closed
// at the end. True exactly when errore ends empty; otherwise errore holds the
// message of the step that failed. Runs pending events between listed entries.
bool Verifica_ApplicationID_Ftp(std::unique_ptr<cFTP>& mFTP, const std::string& dominioFtp,
                                const std::string& userFtp, const std::string& passwordFtp,
                                const std::string& pathFtp, const std::string& modeFtp,
                                const std::string& applicationId, std::string& errore);

} // namespace tessaro::cloud
