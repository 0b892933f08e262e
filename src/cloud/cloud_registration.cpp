/*
 * Registers a device record with the cloud REST service, or deletes it, through a single-use
 * Operation. Each entry point builds an Operation over the caller's outputs and session, and its
 * steps run in order inside guarded. prepare parses the record and finds the account, and
 * applicationPublished checks the FTP folder on registration unless the test record is used. login
 * then gets a token, and lookUp searches by resource id. Last, generate and confirm create the
 * thing, or a DELETE removes it. errore holds the trace of each request as it goes out and is
 * cleared when a step succeeds, so a failure leaves the last trace and reply. The session's HTTP
 * and FTP clients outlive the Operation.
 */
#include "cloud/cloud_registration.h"

#include "cloud/application_check.h"
#include "cloud/cloud_account.h"
#include "cloud/registration_record.h"
#include "cloud/registration_text.h"
#include "platform/event_pump.h"
#include "support/json_format.h"
#include "support/json_parse.h"

#include <cstdlib>
#include <stdexcept>

namespace tessaro::cloud {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kReply = "Reply:";
constexpr const char* kMask = "***";
constexpr const char* kTestUrlVariable = "TESSARO_CLOUD_TEST_URL";
constexpr const char* kDefaultTestUrl = "http://cloud.example.com";
constexpr int kConfirmationWaitMs = 2000;

constexpr const char* kUrlLoginKey = "#1:#2/auth/key";
constexpr const char* kUrlLoginUser = "#1:#2/auth";
constexpr const char* kUrlLookup = "#1:#2/things/byresourceid/#3";
constexpr const char* kUrlGenerate = "#1:#2/things/generate/#3";
constexpr const char* kUrlDelete = "#1:#2/things/#3";
constexpr const char* kBodyLoginKey = "{\"key\":\"#1\"}";
constexpr const char* kBodyLoginUser = "{\"username\":\"#1\",\"password\":\"#2\"}";
// #2 appears twice: the resource id is also sent as the userName.
constexpr const char* kBodyGenerate = "{\"clientId\":\"#1\",\"resourceId\":\"#2\",\"userName\":\"#2\",\"password\":\"#3\","
                                      "\"description\":\"#4\",\"name\":\"#5\"}";

constexpr const char* kJsonMediaType = "application/json;charset=UTF-8";
constexpr const char* kActive = "ACTIVE";
// Login and generation replies are judged by these substrings in the body text, not by the HTTP
// status code.
constexpr const char* kStatus401 = "\"status\":401";
constexpr const char* kStatus405 = "\"status\":405";
constexpr const char* kStatus500 = "\"status\":500";
constexpr const char* kClientIdInUse = "client id already in use";
constexpr long kHttpOk = 200;

constexpr const char* kQuestionTitle = "Messaggio";
constexpr const char* kQuestion = "Procedere comunque?";
constexpr const char* kFtpCancelled = "Errore FTP. Operazione annullata";
constexpr const char* kNoRecord = "Dati censimento non passati";
constexpr const char* kLoginFailed = "[LOGIN FALLITO] ";
constexpr const char* kOtherCustomer = "[DISPOSITIVO CENSITO PER ALTRO CLIENTE] ";
constexpr const char* kRunTimePrefix = "WiFi Censimento: \"";

// A failure that ends the operation at once: errore becomes
// "WiFi Censimento: "<what>"" + CR LF + what errore held.
class RunTimeFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A member taken as text for a comparison: missing or null reads "".
std::string memberText(const JsonValue& object, const char* key) {
    // A non-text value throws RunTimeFailure, which guarded turns into the "WiFi Censimento:"
    // message.
    const JsonValue& value = object[key];
    if (value.isEmpty() || value.isNull()) return {};
    const std::optional<std::string> text = value.toText();
    if (!text) throw RunTimeFailure(std::string("Type mismatch: ") + key);
    return *text;
}

// Throws when the member is missing or is not an object, so a reply without an object "data" ends
// the operation.
const JsonValue& memberObject(const JsonValue& object, const char* key) {
    const JsonValue& value = object[key];
    if (!value.isDictionary()) throw RunTimeFailure(std::string("Object required: ") + key);
    return value;
}

// upperAscii makes the test case-insensitive: "active" and "Active" both count, and a missing
// status reads "" and does not.
bool isActive(const JsonValue& thing) { return upperAscii(memberText(thing, "status")) == kActive; }

// An empty body or the word null in any case means the service found nothing.
bool isNullReply(const std::string& text) { return text.empty() || lowerAscii(text) == "null"; }

class Operation {
public:
    // The outputs are held by reference and written directly during the steps, so a failed run can
    // leave some of them set.
    Operation(const JsonDictionary* paramCloud, CloudSession& session, std::string& dominio_censimento,
              bool& gia_censito, bool& attivo, std::string& errore)
        : paramCloud_(paramCloud), session_(session), dominio_censimento_(dominio_censimento),
          gia_censito_(gia_censito), attivo_(attivo), errore_(errore) {}

    // A look-up that already finds the resource id returns true without generating, with
    // dispositivo_gia_censito set.
    bool registerDevice(const std::string& stringa) {
        return guarded([&] {
            if (!prepare(stringa, false)) return false;
            if (!isTest_ && !applicationPublished()) return false;
            if (!login()) return false;
            const Found found = lookUp();
            if (found.matches) return true;
            if (!generate()) return false;
            confirm();
            return true;
        });
    }

    // Deletion needs a match with a non-empty id; a match without an id fails with the look-up
    // trace in errore.
    bool deleteDevice(const std::string& stringa) {
        return guarded([&] {
            if (!prepare(stringa, true)) return false;
            if (!login()) return false;
            const Found found = lookUp();
            if (!found.matches) return false;
            if (found.id.empty()) {
                errore_ = found.trace;
                return false;
            }
            // The id is percent-encoded into the URL, and the request carries the token and a
            // content type.
            const HttpReply reply = send("DELETE", fill(kUrlDelete, percentEncode(found.id)), withToken(true));
            if (reply.status == kHttpOk) {
                errore_.clear();
                return true;
            }
            errore_ = trace_ + kCrLf + kReply + kCrLf + reply.text;
            return false;
        });
    }

private:
    struct Found {
        bool matches = false;
        std::string id;     // the thing's "id"
        std::string trace;  // the look-up's trace and reply
    };
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // errore is cleared first. Any std::exception, including CloudAccountError, becomes the
    // prefixed message followed by CR LF and the trace errore held; for example, a bad port gives
    // "WiFi Censimento: "porta non valida: 'x'"" plus the earlier text.
    template <typename Steps>
    bool guarded(Steps steps) {
        errore_.clear();
        try {
            return steps();
        } catch (const std::exception& failure) {
            errore_ = kRunTimePrefix + std::string(failure.what()) + "\"" + kCrLf + errore_;
            return false;
        }
    }

    bool prepare(const std::string& stringa, bool forDeletion) {
        if (stringa.empty()) {
            errore_ = kNoRecord;
            return false;
        }
        // The test record stands in for stringa: its text is built by testRecord from the
        // session's testBaseAddress and then parsed like any caller's string.
        isTest_ = stringa == kTestRecordName;
        gia_censito_ = false;
        attivo_ = false;
        // Only deletion clears dominio_censimento up front; registration leaves it until a look-up
        // or a generation sets it.
        if (forDeletion) dominio_censimento_.clear();
        // The HTTP client is created once per session from its httpSettings and is reused by later
        // operations.
        if (!session_.objHttp) session_.objHttp = std::make_unique<CurlHttp>(session_.httpSettings);

        const std::string invalid =
            parseRecord(isTest_ ? recordText(testRecord(forDeletion, session_.testBaseAddress)) : stringa, record_);
        if (!invalid.empty()) {
            errore_ = invalid;
            return false;
        }

        const std::string family = familyCode(record_.applicationId);
        account_ = {};
        account_.dominio = record_.baseAddress;
        account_.Famiglia = family;
        // The account is searched by domain and family only; an empty find_id rules out matching
        // by id.
        if (!Recupera_info_cloud(paramCloud_, "", account_)) {
            errore_ = "chiave ricerca dominio non riconosciuta: '" + record_.baseAddress + "' + '" + family +
                      "'. Dominio, porta, userLogin, passwordLogin non recuperati";
            return false;
        }
        if (account_.dominio != record_.baseAddress) {
            errore_ = "dominio ricevuto dal dispositivo non valido: '" + record_.baseAddress + "'. File: '" +
                      account_.dominio + "'";
            return false;
        }
        if (account_.Famiglia != family) {
            errore_ = "famiglia ricevuta dal dispositivo non valida: '" + family + "'. File: '" + account_.Famiglia +
                      "'";
            return false;
        }
        // Catches a match made through missing keys, since an empty dominio or family equals a
        // missing entry key.
        if (account_.dominio.empty() || account_.Famiglia.empty()) {
            errore_ = "dominio o famiglia riferimento non trovati.";
            return false;
        }
        // A bad port throws instead of returning false, so errore carries the "WiFi Censimento:"
        // prefix.
        if (!parsePort(account_.PORTA, port_)) throw RunTimeFailure("porta non valida: '" + account_.PORTA + "'");
        return true;
    }

    // Joins the fields in the order clientId;resourceId;password;applicationId;baseAddress.
    static std::string recordText(const RegistrationRecord& r) {
        return r.clientId + ";" + r.resourceId + ";" + r.password + ";" + r.applicationId + ";" + r.baseAddress;
    }

    // When the FTP check fails, the user is asked whether to go on, with the question added to the
    // FTP message. Having no message box counts as No. After Yes, errore keeps the FTP message
    // until the next request overwrites it.
    bool applicationPublished() {
        if (Verifica_ApplicationID_Ftp(session_.mFTP, account_.dominioFtp, account_.userFtp, account_.passwordFtp,
                                       account_.pathFtp, account_.modeFtp, record_.applicationId, errore_))
            return true;
        const platform::MessageAnswer answer =
            session_.messageBox == nullptr
                ? platform::MessageAnswer::No
                : session_.messageBox->show(errore_ + kCrLf + kCrLf + kQuestion, kQuestionTitle,
                                            platform::MessageIcon::Question, platform::MessageButtons::YesNo);
        if (answer == platform::MessageAnswer::Yes) return true;
        errore_ = kFtpCancelled;
        return false;
    }

    // The third template value is empty for the login URLs, which use only #1 and #2.
    std::string fill(const char* urlTemplate, const std::string& third = {}) const {
        std::string url = fillTemplate(urlTemplate, {account_.dominio, account_.PORTA, third});
        Adegua_Url_Porta(port_, url);
        return url;
    }

    // Every call after login sends the token; only requests with a body add a Content-Type.
    Headers withToken(bool contentType) const {
        Headers headers{{"X-Auth-Token", token_}, {"Accept", kJsonMediaType}};
        if (contentType) headers.emplace_back("Content-Type", kJsonMediaType);
        return headers;
    }

    // One request; errore holds its trace while it is under way. traceBody
    // stands for body in the trace (secrets masked).
    HttpReply send(const std::string& method, const std::string& url, Headers headers, const std::string& body = {},
                   const std::string& traceBody = {}) {
        // The trace is the method, CR LF and the URL, plus CR LF and the masked body for POST. It
        // goes into errore before sending, so a transport failure thrown here carries the request
        // that failed.
        trace_ = method + ":" + kCrLf + url;
        if (method == "POST") trace_ += kCrLf + traceBody;
        errore_ = trace_;
        HttpReply reply;
        const std::string failure = session_.objHttp->send({method, url, std::move(headers), body}, reply);
        if (!failure.empty()) throw RunTimeFailure(failure);
        return reply;
    }

    bool login() {
        const Headers headers{{"Accept", kJsonMediaType}, {"Content-Type", kJsonMediaType}};
        HttpReply reply;
        // A non-empty authkey replaces user and password; the traced body shows "***" in place of
        // the key or the password.
        if (!account_.authkey.empty()) {
            reply = send("POST", fill(kUrlLoginKey), headers, fillTemplate(kBodyLoginKey, {jsonEscape(account_.authkey)}),
                         fillTemplate(kBodyLoginKey, {kMask}));
        } else {
            const std::string user = jsonEscape(account_.userLogin);
            reply = send("POST", fill(kUrlLoginUser), headers,
                         fillTemplate(kBodyLoginUser, {user, jsonEscape(account_.passwordLogin)}),
                         fillTemplate(kBodyLoginUser, {user, kMask}));
        }
        const std::string& text = reply.text;
        const std::string withReply = trace_ + kCrLf + kReply + kCrLf + text;
        // An empty reply or a 401 or 405 status in the body counts as a failed login and gets the
        // "[LOGIN FALLITO]" prefix.
        if (text.empty() || text.find(kStatus401) != std::string::npos || text.find(kStatus405) != std::string::npos) {
            errore_ = kLoginFailed + withReply;
            return false;
        }
        const JsonValue parsed = JsonParse(text);
        if (!parsed.isDictionary()) {
            errore_ = withReply;
            return false;
        }
        // A missing or null token reads as "" and is not treated as a failure here.
        token_ = memberText(parsed, "token");
        // A token is sent as a header line: a line break in it would add headers of the server's choosing.
        if (token_.find_first_of("\r\n") != std::string::npos) {
            errore_ = std::string(kLoginFailed) + "token non valido (contiene CR o LF)" + kCrLf + withReply;
            return false;
        }
        return true;
    }

    // The look-up of the record's resource id. A match sets the outputs (but
    // for a confirmation dispositivo_gia_censito) and empties errore;
    // otherwise errore keeps trace + "Reply:" + reply.
    Found lookUp(bool confirmation = false) {
        const HttpReply reply = send("GET", fill(kUrlLookup, percentEncode(record_.resourceId)), withToken(false));
        Found found;
        // The trace is followed directly by "Reply:" with no line break, unlike the other error
        // texts.
        found.trace = trace_ + kReply + reply.text;
        errore_ = found.trace;
        // Nothing found is not an error at this point: matches stays false and errore keeps the
        // trace.
        if (isNullReply(reply.text)) return found;
        const JsonValue parsed = JsonParse(reply.text);
        if (!parsed.isDictionary()) return found;
        const JsonValue& data = memberObject(parsed, "data");
        if (memberText(data, "resourceId") != record_.resourceId) return found;
        found.matches = true;
        found.id = memberText(data, "id");
        // During confirmation the flag stays false, so a device that was just generated is not
        // reported as already registered.
        if (!confirmation) gia_censito_ = true;
        attivo_ = isActive(data);
        dominio_censimento_ = account_.dominio + ";" + account_.Famiglia;
        errore_.clear();
        return found;
    }

    bool generate() {
        std::string date, first, second;
        // The resource id is split into a date and two numbers; the date becomes the description,
        // and the name is the second number, "_", then the first.
        Decodifica_ResourceId(record_.resourceId, date, first, second);
        const std::string body =
            fillTemplate(kBodyGenerate, {jsonEscape(record_.clientId), jsonEscape(record_.resourceId),
                                         jsonEscape(record_.password), jsonEscape(date),
                                         jsonEscape(second + "_" + first)});
        const HttpReply reply =
            send("POST", fill(kUrlGenerate, percentEncode(record_.applicationId)), withToken(true), body, body);
        const std::string& text = reply.text;
        // An empty reply or status 500 fails, and a "client id already in use" text in any case
        // adds the other-customer prefix.
        if (text.empty() || text.find(kStatus500) != std::string::npos) {
            errore_ = trace_ + kCrLf + kReply + kCrLf + text;
            if (lowerAscii(text).find(kClientIdInUse) != std::string::npos) errore_ = kOtherCustomer + errore_;
            return false;
        }
        // errore keeps the trace and reply until every echo check below has passed.
        errore_ = trace_ + kReply + text;
        const JsonValue parsed = JsonParse(text);
        if (!parsed.isDictionary()) return false;
        // The created thing may come wrapped in "data" or as the top-level object.
        const JsonValue& thing = parsed.contains("data") ? memberObject(parsed, "data") : parsed;
        // The service must echo back the same resource id, client id and password, or the
        // generation counts as failed.
        if (memberText(thing, "resourceId") != record_.resourceId || memberText(thing, "clientId") != record_.clientId ||
            memberText(thing, "password") != record_.password)
            return false;
        // attivo is set before the family check, so it can be true even when the check below
        // fails.
        attivo_ = isActive(thing);
        // The application id is compared only when the reply includes a "family" object.
        if (thing.contains("family") &&
            memberText(memberObject(thing, "family"), "applicationId") != record_.applicationId)
            return false;
        dominio_censimento_ = account_.dominio + ";" + account_.Famiglia;
        errore_.clear();
        return true;
    }

    // The device is registered now; what the confirmation finds only sets
    // dispositivo_attivo and errore.
    void confirm() {
        // Waits 2000 ms, through the session's pause hook when one is set and through
        // platform::pauseMs otherwise, before looking the device up again.
        session_.pause ? session_.pause(kConfirmationWaitMs) : platform::pauseMs(kConfirmationWaitMs);
        try {
            // The result is ignored, and a thrown failure only rewrites errore, so registration
            // still returns true; a confirmation that finds nothing also leaves its trace in
            // errore.
            lookUp(true);
        } catch (const std::exception& failure) {
            errore_ = kRunTimePrefix + std::string(failure.what()) + "\"" + kCrLf + errore_;
        }
    }

    const JsonDictionary* paramCloud_;
    CloudSession& session_;
    std::string& dominio_censimento_;
    bool& gia_censito_;
    bool& attivo_;
    std::string& errore_;

    // State carried from step to step: prepare sets the record, account and port_, login sets
    // token_, and send sets trace_.
    bool isTest_ = false;
    RegistrationRecord record_;
    CloudAccount account_;
    std::uint16_t port_ = 0;
    std::string token_;
    std::string trace_;
};

} // namespace

CloudSession::CloudSession() : testBaseAddress(defaultTestBaseAddress()) {}

// A non-empty TESSARO_CLOUD_TEST_URL overrides the built-in test address; an unset or empty
// variable keeps the default.
std::string defaultTestBaseAddress() {
    const char* url = std::getenv(kTestUrlVariable);
    return url != nullptr && *url != '\0' ? url : kDefaultTestUrl;
}

bool SkQuendCollaudo_WiFi_Censimento(const JsonDictionary* Param_Cloud, CloudSession& session,
                                     const std::string& stringa, std::string& dominio_censimento,
                                     bool& dispositivo_gia_censito, bool& dispositivo_attivo, std::string& errore) {
    // A new Operation is built for each call, so no record, account or token carries over; only
    // the session's clients are reused.
    return Operation(Param_Cloud, session, dominio_censimento, dispositivo_gia_censito, dispositivo_attivo, errore)
        .registerDevice(stringa);
}

bool SkQuendCollaudo_WiFi_Censimento_DELETE(const JsonDictionary* Param_Cloud, CloudSession& session,
                                            const std::string& stringa, std::string& dominio_censimento,
                                            bool& dispositivo_gia_censito, bool& dispositivo_attivo,
                                            std::string& errore) {
    return Operation(Param_Cloud, session, dominio_censimento, dispositivo_gia_censito, dispositivo_attivo, errore)
        .deleteDevice(stringa);
}

} // namespace tessaro::cloud
