#pragma once
// The cloud account that serves a device: one entry of the "DOMINI" array of
// param_cloud.dat, chosen by its "id" or by its "dominio" and "famiglia".

#include "support/json_value.h"

#include <stdexcept>
#include <string>

namespace tessaro::cloud {

// The fields of one account entry, named as the outputs of Recupera_info_cloud.
struct CloudAccount {
    std::string dominio;        // base address of the REST service, "http://" + host
    std::string Famiglia;       // three-digit family code
    std::string cliente;
    std::string PORTA = "80";   // REST port as text; "443" switches to https
    std::string userLogin;
    std::string passwordLogin;
    std::string authkey;        // when not empty, replaces user and password at login
    std::string userFtp;
    std::string passwordFtp;
    std::string dominioFtp;     // FTP server, "host" or "host:port"
    std::string pathFtp;        // folder of the account's applications; ends with the family code
    std::string modeFtp = "active"; // "active", anything else is passive
};

// An entry matched but one of "dominio", "porta", "userlogin", "passwordlogin"
// holds a value that is no text (null, object, array).
class CloudAccountError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Recupera_info_cloud. Resets every output but dominio and Famiglia to its
// default ("80", "active", the rest ""), then scans Param_Cloud("DOMINI"):
// with find_id not empty an entry matches on "id", otherwise on "dominio" ==
// account.dominio and "famiglia" == account.Famiglia (exact). Every matching
// entry is copied, so the last one wins; a missing key copies as "". True when
// an entry matched. Param_Cloud nullptr (no file) gives false.
// Throws CloudAccountError (see above); a bad value among the other eight
// keys is skipped and leaves that output as it was.
bool Recupera_info_cloud(const JsonDictionary* Param_Cloud, const std::string& find_id, CloudAccount& account);

} // namespace tessaro::cloud
