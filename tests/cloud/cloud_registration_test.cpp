// The registration dialogue against a scripted stand-in for the service:
// exact requests, every outcome and every errore text.

#include "cloud/cloud_registration.h"

#include "platform/recording_message_box.h"
#include "scripted_http.h"
#include "support/json_parse.h"

#include <gtest/gtest.h>


namespace {

using namespace tessaro::cloud;
using tessaro::JsonParse;
using tessaro::JsonValue;
using tessaro::platform::MessageAnswer;
using tessaro::platform::MessageButtons;
using tessaro::platform::MessageIcon;
using tessaro::platform::RecordingMessageBox;
using cloudtest::ScriptedHttp;

// This value is expected both as Accept and, on requests with a body, as Content-Type.
const std::string kJson = "application/json;charset=UTF-8";
const std::string kCrLf = "\r\n";

const char* const kParamCloud = R"({"DOMINI": [
  {"dominio": "http://cloud.test", "famiglia": "001", "porta": "80", "userlogin": "collaudo",
   "passwordlogin": "pa\"ss\\", "dominioftp": "127.0.0.1:1", "pathftp": "/apps/001"},
  {"dominio": "http://cloud.test", "famiglia": "002", "porta": "8080", "authkey": "KEY", "userlogin": "ignored",
   "passwordlogin": "ignored", "dominioftp": "127.0.0.1:1", "pathftp": "/apps/001"},
  {"dominio": "http://secure.test", "famiglia": "001", "porta": "443", "userlogin": "u", "passwordlogin": "p"},
  {"dominio": "http://noport.test", "famiglia": "001", "userlogin": "u", "passwordlogin": "p"},
  {"dominio": "http://cloud.test", "famiglia": "", "porta": "80"}
]})";

// A record whose resource id decodes to 12/03/24, 000123, 000456.
const std::string kClient = "A1B2C3D4E5F6";
// Its date and numbers reappear in kGenerateBody: the date as description, and the numbers as name
// in reverse order, 000456_000123.
const std::string kResource = "28553740494524392521";
const std::string kPassword = "0123456789abcdef0123";
// Builds the five semicolon-separated fields client;resource;password;application id;base address.
// Tests vary only the application id and the base.
std::string record(const std::string& app, const std::string& base = "http://cloud.test") {
    return kClient + ";" + kResource + ";" + kPassword + ";" + app + ";" + base;
}

const std::string kLoginUrl = "http://cloud.test:80/auth";
const std::string kLoginBody = R"({"username":"collaudo","password":"pa\"ss\\"})";
// This is how a failed login appears in errore: method, CRLF, URL, CRLF, body, with the password
// value replaced by ***.
const std::string kLoginTrace = "POST:\r\n" + kLoginUrl + "\r\n" + R"({"username":"collaudo","password":"***"})";
const std::string kGenerateBody = R"({"clientId":"A1B2C3D4E5F6","resourceId":"28553740494524392521",)"
                                  R"("userName":"28553740494524392521","password":"0123456789abcdef0123",)"
                                  R"("description":"12/03/24","name":"000456_000123"})";
const std::string kToken = R"({"token":"tok-1"})";

// The id "t 1/2" holds a space and a slash, so the DELETE URL must percent-encode it as t%201%2F2.
// The extra text goes in just before the closing brace, to add members such as family.
std::string thingOf(const std::string& resource, const std::string& client, const std::string& password,
                    const std::string& status, const std::string& extra) {
    return R"({"id":"t 1/2","resourceId":")" + resource + R"(","clientId":")" + client + R"(","password":")" +
           password + R"(","status":")" + status + "\"" + extra + "}";
}
std::string thing(const std::string& status, const std::string& extra = "") {
    return thingOf(kResource, kClient, kPassword, status, extra);
}
// The same for the built-in test record.
std::string testThing(const std::string& status, const std::string& extra = "") {
    return thingOf("40617293851736204958", "3B91C0D47E26", "e5a19f03b7d24c6e8a01", status, extra);
}
// Wraps an object in {"data":...}. Lookup replies use this form, and generate replies are tested
// both bare and wrapped.
std::string inData(const std::string& object) { return R"({"data":)" + object + "}"; }

class CloudRegistrationTest : public ::testing::Test {
protected:
    // The session owns the ScriptedHttp, and a raw pointer is kept to script it and read its
    // requests. Pauses are recorded instead of slept. One Yes is queued for family 002's failed
    // application check, and after that the box answers No.
    CloudRegistrationTest() {
        auto http = std::make_unique<ScriptedHttp>();
        service = http.get();
        session.objHttp = std::move(http);
        session.messageBox = &box;
        session.pause = [this](int ms) { pauses.push_back(ms); };
        session.testBaseAddress = "http://cloud.test";
        // The application check of family 002 fails before connecting; go on.
        box.answerNext(MessageAnswer::Yes);
    }
    // Replaces the queued replies; each request made consumes the next step in order.
    void script(std::initializer_list<ScriptedHttp::Step> steps) { service->steps.assign(steps); }
    bool registerDevice(const std::string& stringa) {
        return SkQuendCollaudo_WiFi_Censimento(&params.dictionary(), session, stringa, dominio, gia, attivo, errore);
    }
    bool deleteDevice(const std::string& stringa) {
        return SkQuendCollaudo_WiFi_Censimento_DELETE(&params.dictionary(), session, stringa, dominio, gia, attivo,
                                                      errore);
    }
    const HttpRequest& request(std::size_t i) const { return service->requests.at(i); }

    JsonValue params = JsonParse(kParamCloud);
    RecordingMessageBox box{MessageAnswer::No};
    CloudSession session;
    ScriptedHttp* service = nullptr;
    std::vector<int> pauses;
    // Outputs start non-empty and true, so each test shows which of them a call overwrites.
    std::string dominio = "caller's", errore = "stale";
    bool gia = true, attivo = true;
};

// The steps are: login gives the token, the lookup replies NULL (not found), generate replies with
// status active, and the confirmation lookup sees ACTIVE. The single 2000 ms pause falls between
// generate and the confirmation.
TEST_F(CloudRegistrationTest, RegistersWithKeyAndSendsExactRequests) {
    script({{kToken}, {"NULL"}, {thing("active")}, {inData(thing("ACTIVE"))}});
    ASSERT_TRUE(registerDevice(record("002-101-101"))) << errore;
    EXPECT_EQ(errore, "");
    EXPECT_EQ(dominio, "http://cloud.test;002");
    EXPECT_FALSE(gia);
    EXPECT_TRUE(attivo);
    EXPECT_EQ(pauses, std::vector<int>{2000});

    ASSERT_EQ(service->requests.size(), 4u);
    const HttpRequest& login = request(0);
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.url, "http://cloud.test:8080/auth/key");
    EXPECT_EQ(login.body, R"({"key":"KEY"})");
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(login.headers, (Headers{{"Accept", kJson}, {"Content-Type", kJson}}));
    const HttpRequest& lookup = request(1);
    EXPECT_EQ(lookup.method, "GET");
    EXPECT_EQ(lookup.url, "http://cloud.test:8080/things/byresourceid/" + kResource);
    EXPECT_EQ(lookup.body, "");
    // Requests without a body carry no Content-Type header.
    EXPECT_EQ(lookup.headers, (Headers{{"X-Auth-Token", "tok-1"}, {"Accept", kJson}}));
    const HttpRequest& generate = request(2);
    EXPECT_EQ(generate.method, "POST");
    EXPECT_EQ(generate.url, "http://cloud.test:8080/things/generate/002-101-101");
    EXPECT_EQ(generate.body, kGenerateBody);
    EXPECT_EQ(generate.headers, (Headers{{"X-Auth-Token", "tok-1"}, {"Accept", kJson}, {"Content-Type", kJson}}));
    EXPECT_EQ(request(3).url, lookup.url);

    // The failed application check was asked about.
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "ApplicationID '002-101-101' non corriponde con '/apps/001'\r\n\r\n"
                                   "Procedere comunque?");
    EXPECT_EQ(box.shown()[0].title, "Messaggio");
    EXPECT_EQ(box.shown()[0].icon, MessageIcon::Question);
    EXPECT_EQ(box.shown()[0].buttons, MessageButtons::YesNo);
}

// Answering No stops the call before any request is sent. A null messageBox is treated as the same
// answer.
TEST_F(CloudRegistrationTest, OperatorAnswersNoToTheFailedApplicationCheck) {
    box.clear();
    RecordingMessageBox no{MessageAnswer::No};
    session.messageBox = &no;
    EXPECT_FALSE(registerDevice(record("002-101-101")));
    EXPECT_EQ(errore, "Errore FTP. Operazione annullata");
    EXPECT_TRUE(service->requests.empty());
    // Without a message box the answer is No as well.
    session.messageBox = nullptr;
    EXPECT_FALSE(registerDevice(record("002-101-101")));
    EXPECT_EQ(errore, "Errore FTP. Operazione annullata");
}

// The built-in TEST record skips the application check. The user login's body escapes the quote
// and the backslash, the 401 reply gets the [LOGIN FALLITO] prefix, and the escaped password
// appears nowhere in errore.
TEST_F(CloudRegistrationTest, LoginWithUserEscapesTheBodyAndMasksThePassword) {
    script({{R"({"status":401,"error":"Unauthorized"})"}});
    session.testBaseAddress = "http://cloud.test";
    EXPECT_FALSE(registerDevice("TEST"));
    EXPECT_TRUE(box.shown().empty());  // TEST skips the application check
    ASSERT_EQ(service->requests.size(), 1u);
    EXPECT_EQ(request(0).url, kLoginUrl);
    EXPECT_EQ(request(0).body, kLoginBody);
    EXPECT_EQ(errore, "[LOGIN FALLITO] " + kLoginTrace + "\r\nReply:\r\n" + R"({"status":401,"error":"Unauthorized"})");
    EXPECT_EQ(errore.find("pa\\\"ss"), std::string::npos);
}

// An object reply without a token, or an empty reply, gets the login prefix. A JSON array or text
// that is not JSON is reported with the bare trace. All cases end with CRLF, Reply:, CRLF and the
// raw reply.
TEST_F(CloudRegistrationTest, LoginRefusals) {
    struct Case {
        std::string reply;
        std::string prefix;
    };
    for (const Case& c : {Case{R"({"status":405})", "[LOGIN FALLITO] "}, Case{"", "[LOGIN FALLITO] "},
                          Case{"[1,2]", ""}, Case{"<html>", ""}}) {
        script({{c.reply}});
        EXPECT_FALSE(registerDevice("TEST")) << c.reply;
        EXPECT_EQ(errore, c.prefix + kLoginTrace + "\r\nReply:\r\n" + c.reply);
    }
}

// A token holding CR or LF would inject a header into later requests, so it is refused before any
// further request.
TEST_F(CloudRegistrationTest, TokenWithLineBreakIsRefused) {
    script({{R"({"token":"a\r\nX-Evil: 1"})"}});
    EXPECT_FALSE(registerDevice("TEST"));
    EXPECT_TRUE(errore.starts_with("[LOGIN FALLITO] token non valido (contiene CR o LF)\r\n" + kLoginTrace)) << errore;
    EXPECT_EQ(service->requests.size(), 1u);
}

// The test record generates under 901-101-101 but picks its account with family 001. The reply's
// family.applicationId matches, so the reply is accepted. attivo follows the PENDING status, and
// the null confirmation only adds its trace to errore; this GET trace has no CRLF before Reply:.
TEST_F(CloudRegistrationTest, TestRecordRegistersWithNineHundredButLooksUpFamily001) {
    script({{kToken}, {"Null"}, {inData(testThing("PENDING", R"(,"family":{"applicationId":"901-101-101"})"))},
            {"null"}});
    // The test record's data carry no valid date: generate with the defaults.
    EXPECT_TRUE(registerDevice("TEST")) << errore;
    EXPECT_EQ(dominio, "http://cloud.test;001");
    EXPECT_FALSE(attivo);
    EXPECT_NE(request(2).body.find(R"("description":"00/00/00","name":"000000_000000")"), std::string::npos);
    EXPECT_EQ(request(2).url, "http://cloud.test:80/things/generate/901-101-101");
    // The confirmation found nothing: still registered, errore tells.
    EXPECT_EQ(errore, "GET:\r\nhttp://cloud.test:80/things/byresourceid/40617293851736204958Reply:null");
}

// A device found on the first lookup is reported as gia, with no generate, no pause and no
// confirmation request.
TEST_F(CloudRegistrationTest, FoundDeviceIsReportedAndNotGeneratedAgain) {
    script({{kToken}, {inData(thing("Active"))}});
    EXPECT_TRUE(registerDevice(record("002-101-101"))) << errore;
    EXPECT_TRUE(gia);
    EXPECT_TRUE(attivo);
    EXPECT_EQ(errore, "");
    EXPECT_EQ(dominio, "http://cloud.test;002");
    EXPECT_EQ(service->requests.size(), 2u);
    EXPECT_TRUE(pauses.empty());
}

// Each case asks about the failed application check again, so Yes is queued each time. Only
// "Client ID already in use" gets its own prefix. Object and empty replies use the CRLF Reply
// form, while a non-object reply, a wrong password or a different family use the bare form.
TEST_F(CloudRegistrationTest, GenerateRefusals) {
    const std::string trace = "POST:\r\nhttp://cloud.test:8080/things/generate/002-101-101\r\n" + kGenerateBody;
    struct Case {
        std::string reply;
        std::string errore;
    };
    const std::string inUse = R"({"status":500,"message":"Client ID already in use"})";
    const std::string other = R"({"status":500,"message":"boom"})";
    // The copy differs from the record only in its password, "x".
    const std::string wrong = thing("ACTIVE").replace(thing("ACTIVE").find(kPassword), kPassword.size(), "x");
    const std::string family = inData(thing("ACTIVE", R"(,"family":{"applicationId":"002-101-102"})"));
    for (const Case& c : {Case{inUse, "[DISPOSITIVO CENSITO PER ALTRO CLIENTE] " + trace + "\r\nReply:\r\n" + inUse},
                          Case{other, trace + "\r\nReply:\r\n" + other}, Case{"", trace + "\r\nReply:\r\n"},
                          Case{"[]", trace + "Reply:[]"}, Case{wrong, trace + "Reply:" + wrong},
                          Case{family, trace + "Reply:" + family}}) {
        box.answerNext(MessageAnswer::Yes);
        script({{kToken}, {"null"}, {c.reply}});
        EXPECT_FALSE(registerDevice(record("002-101-101"))) << c.reply;
        EXPECT_EQ(errore, c.errore);
        EXPECT_FALSE(gia);
    }
}

// A step with status 0 and an error text stands for a transport failure. Such failures, a data
// member that is not an object or is missing, and a token that is not text all produce "WiFi
// Censimento:" with the quoted message, CRLF and the trace of the failing request.
TEST_F(CloudRegistrationTest, RunTimeFailuresEndTheCall) {
    struct Case {
        std::vector<ScriptedHttp::Step> steps;
        std::string errore;
    };
    const std::string lookupTrace = "GET:\r\nhttp://cloud.test:80/things/byresourceid/40617293851736204958";
    for (const Case& c : {
             Case{{{"", 0, "Connection refused"}}, "WiFi Censimento: \"Connection refused\"\r\n" + kLoginTrace},
             Case{{{kToken}, {R"({"data":"text"})"}},
                  "WiFi Censimento: \"Object required: data\"\r\n" + lookupTrace + R"(Reply:{"data":"text"})"},
             Case{{{kToken}, {R"({"nodata":1})"}},
                  "WiFi Censimento: \"Object required: data\"\r\n" + lookupTrace + R"(Reply:{"nodata":1})"},
             Case{{{R"({"token":{}})"}}, "WiFi Censimento: \"Type mismatch: token\"\r\n" + kLoginTrace},
         }) {
        service->steps.assign(c.steps.begin(), c.steps.end());
        EXPECT_FALSE(registerDevice("TEST"));
        EXPECT_EQ(errore, c.errore);
    }
}

// A transport failure during the confirmation keeps the result true and attivo from the generate
// reply; only errore reports it.
TEST_F(CloudRegistrationTest, ConfirmationFailureKeepsTheRegistration) {
    script({{kToken}, {"null"}, {testThing("ACTIVE")}, {"", 0, "Timeout was reached"}});
    EXPECT_TRUE(registerDevice("TEST"));
    EXPECT_TRUE(attivo);
    EXPECT_TRUE(errore.starts_with("WiFi Censimento: \"Timeout was reached\"\r\nGET:\r\n")) << errore;
}

// Every case fails before any request. An application id with an empty family is rejected even
// though an entry with an empty famiglia exists, and a missing port is caught before login.
TEST_F(CloudRegistrationTest, PreparationErrors) {
    struct Case {
        std::string stringa;
        std::string errore;
    };
    for (const Case& c : {
             Case{"", "Dati censimento non passati"},
             Case{record("001-101-101", "cloud.test"), "dominio ricevuto dal dispositivo non valido: 'cloud.test'"},
             Case{record("005-101-101"), "chiave ricerca dominio non riconosciuta: 'http://cloud.test' + '005'. "
                                         "Dominio, porta, userLogin, passwordLogin non recuperati"},
             Case{record("-101-101"), "dominio o famiglia riferimento non trovati."},
             Case{record("001-101-101", "http://noport.test"), "WiFi Censimento: \"porta non valida: ''\"\r\n"},
             Case{"short;record", "dati censimento non validi: 2 campi invece di 5"},
         }) {
        EXPECT_FALSE(registerDevice(c.stringa)) << c.stringa;
        EXPECT_EQ(errore, c.errore);
    }
    EXPECT_TRUE(service->requests.empty());
    EXPECT_EQ(dominio, "caller's");  // only the deletion clears it
}

// The same host is reached with the https scheme when the account's port is 443.
TEST_F(CloudRegistrationTest, Port443SwitchesToHttps) {
    session.testBaseAddress = "http://secure.test";
    script({{R"({"status":401})"}});
    EXPECT_FALSE(registerDevice("TEST"));
    EXPECT_EQ(request(0).url, "https://secure.test:443/auth");
}

// An empty reply with status 200 counts as a successful DELETE. The DELETE sends three headers and
// no body.
TEST_F(CloudRegistrationTest, DeletesAFoundDevice) {
    script({{kToken}, {inData(testThing("ACTIVE"))}, {"", 200}});
    EXPECT_TRUE(deleteDevice("TEST")) << errore;
    EXPECT_EQ(errore, "");
    EXPECT_TRUE(gia);
    EXPECT_TRUE(attivo);
    ASSERT_EQ(service->requests.size(), 3u);
    // The test record deletes with application id 001-101-101: family 001.
    EXPECT_EQ(dominio, "http://cloud.test;001");
    EXPECT_EQ(request(2).method, "DELETE");
    EXPECT_EQ(request(2).url, "http://cloud.test:80/things/t%201%2F2");
    EXPECT_EQ(request(2).body, "");
    EXPECT_EQ(request(2).headers.size(), 3u);
}

// Not found clears dominio to empty; the other cases set it. A found thing without an id fails
// with the lookup trace, and a 404 on DELETE fails with the DELETE trace in the CRLF Reply form.
TEST_F(CloudRegistrationTest, DeletionFailures) {
    const std::string lookupTrace = "GET:\r\nhttp://cloud.test:80/things/byresourceid/40617293851736204958";
    const std::string found = inData(testThing("ACTIVE"));
    const std::string noId = inData(R"({"resourceId":"40617293851736204958"})");
    struct Case {
        std::vector<ScriptedHttp::Step> steps;
        std::string errore;
        std::string dominio;
    };
    for (const Case& c : {
             Case{{{kToken}, {"NULL"}}, lookupTrace + "Reply:NULL", ""},
             Case{{{kToken}, {noId}}, lookupTrace + "Reply:" + noId, "http://cloud.test;001"},
             Case{{{kToken}, {found}, {R"({"status":404})", 404}},
                  "DELETE:\r\nhttp://cloud.test:80/things/t%201%2F2\r\nReply:\r\n{\"status\":404}",
                  "http://cloud.test;001"},
         }) {
        service->steps.assign(c.steps.begin(), c.steps.end());
        EXPECT_FALSE(deleteDevice("TEST"));
        EXPECT_EQ(errore, c.errore);
        EXPECT_EQ(dominio, c.dominio);
    }
}

} // namespace
