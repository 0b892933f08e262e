/*
 * Checks that a device's application id names a folder published on the account's FTP server.
 * Verifica_ApplicationID_Ftp checks the id's dash-separated groups against pathFtp. It then
 * connects with a client held by the caller and created on first use, enters pathFtp, and lists
 * the folder for listsFolder to search. errore is rewritten before each step so that it names the
 * step that failed, and it is cleared only when the folder is found.
 */
#include "cloud/application_check.h"

#include "cloud/registration_text.h"
#include "platform/event_pump.h"

#include <vector>

namespace tessaro::cloud {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kActiveMode = "active";
constexpr const char* kAllFiles = "*.*";
constexpr std::size_t kFamilyLength = 3;

// The application folder: the listing must hold it as a folder, by exact name.
bool listsFolder(const cDirList& list, const std::string& folder) {
    for (const cDirItem& item : list) {
        const bool found = item.Filename != "." && item.Filename != ".." && item.Directory && item.Filename == folder;
        // Pending events are processed for every entry examined, including the matching one,
        // before the loop returns.
        platform::doEvents();
        if (found) return true;
    }
    return false;
}

} // namespace

bool Verifica_ApplicationID_Ftp(std::unique_ptr<cFTP>& mFTP, const std::string& dominioFtp,
                                const std::string& userFtp, const std::string& passwordFtp,
                                const std::string& pathFtp, const std::string& modeFtp,
                                const std::string& applicationId, std::string& errore) {
    errore = "ApplicationID vuoto";
    if (applicationId.empty()) return false;

    const std::vector<std::string> groups = splitText(applicationId, '-');
    errore = "ApplicationID '" + applicationId + "' non corriponde con " + "'" + pathFtp + "'";
    // The family is compared before the group count, so an id whose first group differs from
    // pathFtp's last three characters reports that mismatch even if its group count is also wrong.
    // Example: "123-AB-7" with pathFtp "/apps/123" passes and looks for folder "AB-7".
    if (rightText(pathFtp, kFamilyLength) != groups.front()) return false;
    errore = "ApplicationID '" + applicationId + "' non corretto";
    if (groups.size() != 3) return false;
    const std::string folder = groups[1] + "-" + groups[2];

    if (!mFTP) {
        mFTP = std::make_unique<cFTP>();
        modeFtp == kActiveMode ? mFTP->SetModeActive() : mFTP->SetModePassive();
        mFTP->SetTransferBinary();
    }

    errore = "Connessione FTP fallita a '" + dominioFtp + "'";
    if (mFTP->OpenConnection(dominioFtp, userFtp, passwordFtp)) {
        errore = "Errore FTP lettura '" + pathFtp + "'";
        if (mFTP->SetFTPDirectory(pathFtp)) {
            errore = "ApplicationID '" + applicationId + "' non trovato." + kCrLf + "Si e' cercato '" + dominioFtp +
                     pathFtp + "/" + folder + "'";
            mFTP->GetDirectoryListing(kAllFiles);
            const cDirList& list = mFTP->Directory();
            // An empty listing adds a hint about the active or passive mode to the not-found
            // message; that message stays in errore because no folder can match.
            if (list.Count() == 0)
                errore += std::string(kCrLf) +
                          "Elenco cartelle FTP vuoto. Verificare MODO accesso FTP 'active' o 'passive'";
            if (listsFolder(list, folder)) errore.clear();
        }
    }
    // Runs whatever the outcome, including after a failed OpenConnection.
    mFTP->CloseConnection();
    return errore.empty();
}

} // namespace tessaro::cloud
