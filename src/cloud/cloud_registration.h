#pragma once
// Registration of a WiFi device on the cloud service: log in to the REST
// service of the account that serves the device, look the device up,
// register it (SkQuendCollaudo_WiFi_Censimento) or delete it
// (SkQuendCollaudo_WiFi_Censimento_DELETE).
//
// Both block for every request (each bounded by the HTTP time-outs); the only
// pause that runs the host's events is the 2-second wait before the
// confirmation. Nothing throws: every failure is a false result and an
// `errore` text, usually with the trace of the last request ("METHOD:" CR LF
// URL [CR LF body]) and the server's reply. Login secrets never reach errore:
// the password and the key read "***" in the traces.
//
// The "TEST" record's base address is CloudSession::testBaseAddress, from the
// environment variable TESSARO_CLOUD_TEST_URL (default "http://cloud.example.com").

#include "cloud/curl_http.h"
#include "cloud/http_transport.h"
#include "platform/message_box.h"
#include "support/ftp_client.h"
#include "support/json_value.h"

#include <functional>
#include <memory>
#include <string>

namespace tessaro::cloud {

// What the cloud operations of one device object keep between calls.
struct CloudSession {
    CloudSession();

    std::unique_ptr<cFTP> mFTP;              // created by the first application check
    std::unique_ptr<HttpTransport> objHttp;  // created on first use from httpSettings
    HttpSettings httpSettings = HttpSettings::fromEnvironment();
    // Asks "Procedere comunque?" when the application check failed (not
    // owned); nullptr answers No, as a host without a user must.
    platform::MessageBox* messageBox = nullptr;
    // The wait before the confirmation; default platform::pauseMs.
    std::function<void(int milliseconds)> pause;
    std::string testBaseAddress;
};

// Base address of the "TEST" record: $TESSARO_CLOUD_TEST_URL, else "http://cloud.example.com".
std::string defaultTestBaseAddress();

// Registers the device of `stringa` (a record or "TEST") with the account of
// Param_Cloud (nullptr: none) that its base address and family select. True
// when the device is registered, either found already (dispositivo_gia_censito)
// or generated now; dispositivo_attivo tells whether its status is "ACTIVE",
// dominio_censimento is then account address + ";" + family code. After a
// generation the result stays true even when the confirmation fails; errore
// then tells why.
bool SkQuendCollaudo_WiFi_Censimento(const JsonDictionary* Param_Cloud, CloudSession& session,
                                     const std::string& stringa, std::string& dominio_censimento,
                                     bool& dispositivo_gia_censito, bool& dispositivo_attivo, std::string& errore);

// Deletes the registration of the device of `stringa`. True when the service
// answered the deletion with status 200; a device that is not registered
// gives false with the look-up's trace in errore.
bool SkQuendCollaudo_WiFi_Censimento_DELETE(const JsonDictionary* Param_Cloud, CloudSession& session,
                                            const std::string& stringa, std::string& dominio_censimento,
                                            bool& dispositivo_gia_censito, bool& dispositivo_attivo,
                                            std::string& errore);

} // namespace tessaro::cloud
