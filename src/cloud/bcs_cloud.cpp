// clsBCS: the cloud account, application check and registration members,
// forwarding to the cloud subsystem with the object's session.

#include "cloud/application_check.h"
#include "cloud/cloud_account.h"
#include "cloud/cloud_registration.h"
#include "cloud/registration_record.h"
#include "cloud/registration_text.h"
#include "devlink/bcs_context.h"
#include "devlink/clsBCS.h"
#include "paths/percorsi.h"

namespace tessaro {

// nullptr when the process context has no percorsi; the cloud functions read a null Param_Cloud as
// no account file, and Recupera_info_cloud then returns false.
const JsonDictionary* clsBCS::paramCloud() const {
    const ombrino::clsPercorsi* percorsi = devlink::bcsProcessContext().percorsi;
    return percorsi == nullptr ? nullptr : percorsi->Param_Cloud().get();
}

// The session is created once per object, so its FTP and HTTP clients are reused by later calls.
// The message box is copied again on every call, so a box set with setMessageBox after the session
// exists still reaches it.
cloud::CloudSession& clsBCS::cloudSession() {
    if (!m_cloud) m_cloud = std::make_shared<cloud::CloudSession>();
    // One message box per object: the one the host gave with setMessageBox.
    m_cloud->messageBox = messageBox();
    return *m_cloud;
}

// dominio and Famiglia are both search keys and outputs; the other ten arguments are outputs only
// and are reset to their defaults before the search.
bool clsBCS::Recupera_info_cloud(const std::string& find_id, std::string& dominio, std::string& Famiglia,
                                 std::string& cliente, std::string& PORTA, std::string& userLogin,
                                 std::string& passwordLogin, std::string& authkey, std::string& userFtp,
                                 std::string& passwordFtp, std::string& dominioFtp, std::string& pathFtp,
                                 std::string& modeFtp) {
    cloud::CloudAccount account;
    account.dominio = dominio;
    account.Famiglia = Famiglia;
    // Copies all twelve fields back; the comma operator runs the assignments in order within each
    // statement.
    const auto copyBack = [&] {
        dominio = account.dominio, Famiglia = account.Famiglia, cliente = account.cliente, PORTA = account.PORTA;
        userLogin = account.userLogin, passwordLogin = account.passwordLogin, authkey = account.authkey;
        userFtp = account.userFtp, passwordFtp = account.passwordFtp, dominioFtp = account.dominioFtp;
        pathFtp = account.pathFtp, modeFtp = account.modeFtp;
    };
    // A failure half-way leaves the outputs as far as they were copied.
    try {
        const bool found = cloud::Recupera_info_cloud(paramCloud(), find_id, account);
        copyBack();
        return found;
    } catch (...) {
        copyBack();
        throw;
    }
}

bool clsBCS::Verifica_ApplicationID_Ftp(const std::string& dominioFtp, const std::string& userFtp,
                                        const std::string& passwordFtp, const std::string& pathFtp,
                                        const std::string& modeFtp, const std::string& applicationId,
                                        std::string& errore) {
    // The session's FTP client is passed by reference, so the mode set when it was first created
    // is kept for later checks.
    return cloud::Verifica_ApplicationID_Ftp(cloudSession().mFTP, dominioFtp, userFtp, passwordFtp, pathFtp, modeFtp,
                                             applicationId, errore);
}

bool clsBCS::SkQuendCollaudo_WiFi_Censimento(const std::string& stringa, std::string& dominio_censimento,
                                             bool& dispositivo_gia_censito, bool& dispositivo_attivo,
                                             std::string& errore) {
    // Registration runs with this object's account file and session; see cloud_registration for
    // the steps and the meaning of the outputs.
    return cloud::SkQuendCollaudo_WiFi_Censimento(paramCloud(), cloudSession(), stringa, dominio_censimento,
                                                  dispositivo_gia_censito, dispositivo_attivo, errore);
}

bool clsBCS::SkQuendCollaudo_WiFi_Censimento_DELETE(const std::string& stringa, std::string& dominio_censimento,
                                                    bool& dispositivo_gia_censito, bool& dispositivo_attivo,
                                                    std::string& errore) {
    return cloud::SkQuendCollaudo_WiFi_Censimento_DELETE(paramCloud(), cloudSession(), stringa, dominio_censimento,
                                                         dispositivo_gia_censito, dispositivo_attivo, errore);
}

// Plain forwarders to the cloud subsystem; they need no session or account file.
void clsBCS::Adegua_Url_Porta(std::uint16_t port, std::string& URL) { cloud::Adegua_Url_Porta(port, URL); }

void clsBCS::Decodifica_ResourceId(const std::string& resourceId, std::string& data, std::string& numero1,
                                   std::string& numero2) {
    cloud::Decodifica_ResourceId(resourceId, data, numero1, numero2);
}

} // namespace tessaro
