// Registration and deletion through libcurl against the test cloud service on
// loopback: the real host names are mapped to it (connect-to), https is
// checked against a throwaway CA given as the extra CA file.

#include "cloud/cloud_registration.h"

#include "cloud_service.h"
#include "support/json_parse.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace tessaro::cloud;
using tessaro::JsonParse;
using tessaro::JsonValue;

// cloud.test logs in with user and password over plain HTTP. secure.test has an authkey, so it
// logs in with the key over https on port 443.
const char* const kParamCloud = R"({"DOMINI": [
  {"dominio": "http://cloud.test", "famiglia": "001", "porta": "80", "userlogin": "collaudo", "passwordlogin": "secret"},
  {"dominio": "http://secure.test", "famiglia": "001", "porta": "443", "authkey": "KEY", "userlogin": "x"}
]})";

class CloudServiceTest : public cloudtest::CloudServiceSuite {
protected:
    // settings route both test names to the service, and the pause is a no-op so the wait before
    // confirmation costs nothing. By default the built-in TEST record goes to cloud.test.
    void SetUp() override {
        CloudServiceSuite::SetUp();
        session.httpSettings = settings;
        session.pause = [](int) {};
        session.testBaseAddress = "http://cloud.test";
    }
    bool registerDevice(const std::string& stringa = "TEST") {
        return SkQuendCollaudo_WiFi_Censimento(&params.dictionary(), session, stringa, dominio, gia, attivo, errore);
    }
    bool deleteDevice(const std::string& stringa = "TEST") {
        return SkQuendCollaudo_WiFi_Censimento_DELETE(&params.dictionary(), session, stringa, dominio, gia, attivo,
                                                      errore);
    }
    // Parses the requests the service logged since the last configure().
    JsonValue requests() { return JsonParse(service_->log()); }

    JsonValue params = JsonParse(kParamCloud);
    CloudSession session;
    std::string dominio, errore;
    bool gia = false, attivo = false;
};

// Log items are one-based: 1 login, 2 lookup, 3 generate, 4 confirmation. The second run adds a
// login and a lookup (6 in all). The deletion adds a login, a lookup and the DELETE as item 9,
// after which a second deletion finds nothing.
TEST_F(CloudServiceTest, RegistersFindsAndDeletesOverHttp) {
    ASSERT_TRUE(registerDevice()) << errore;
    EXPECT_EQ(errore, "");
    EXPECT_EQ(dominio, "http://cloud.test;001");
    EXPECT_FALSE(gia);
    EXPECT_TRUE(attivo);

    const JsonValue log = requests();
    ASSERT_EQ(log.collection().count(), 4u);
    const JsonValue& login = log.item(1);
    EXPECT_EQ(login["method"].text(), "POST");
    EXPECT_EQ(login["path"].text(), "/auth");
    EXPECT_EQ(login["body"].text(), R"({"username":"collaudo","password":"secret"})");
    EXPECT_EQ(login["headers"]["host"].text(), "cloud.test");
    EXPECT_EQ(login["headers"]["accept"].text(), "application/json;charset=UTF-8");
    EXPECT_EQ(login["headers"]["content-type"].text(), "application/json;charset=UTF-8");
    EXPECT_TRUE(login["headers"]["user-agent"].text().starts_with("tessaro/"));
    const JsonValue& generate = log.item(3);
    EXPECT_EQ(generate["path"].text(), "/things/generate/901-101-101");
    EXPECT_EQ(generate["headers"]["x-auth-token"].text(), "tok-1");
    EXPECT_EQ(generate["body"].text(),
              R"({"clientId":"3B91C0D47E26","resourceId":"40617293851736204958","userName":"40617293851736204958",)"
              R"("password":"e5a19f03b7d24c6e8a01","description":"00/00/00","name":"000000_000000"})");

    // A second run finds the device and generates nothing.
    ASSERT_TRUE(registerDevice()) << errore;
    EXPECT_TRUE(gia);
    EXPECT_EQ(requests().collection().count(), 6u);

    ASSERT_TRUE(deleteDevice()) << errore;
    EXPECT_EQ(requests().item(9)["path"].text(), "/things/thing-1");
    EXPECT_FALSE(deleteDevice());
    EXPECT_TRUE(errore.starts_with("GET:\r\nhttp://cloud.test:80/things/byresourceid/40617293851736204958Reply:null"))
        << errore;
}

// configure() resets the registry and log for each case, so every case registers from scratch. The
// cases cover: data- and family-wrapped replies; a pending status that registers with attivo
// false; a wrong password; a thing already holding this client id under another resource; an HTML
// login reply; and a lookup whose data is a number.
TEST_F(CloudServiceTest, ServiceVariants) {
    struct Case {
        const char* config;
        bool result;
        bool attivo;
        const char* errorePrefix;
    };
    for (const Case& c : {
             Case{R"({"null_text": "NULL", "generate_data": true, "generate_family": true})", true, true, ""},
             Case{R"({"null_text": "", "generate_family": true, "status": "pending"})", true, false, ""},
             Case{R"({"users": {"collaudo": "other"}})", false, false, "[LOGIN FALLITO] POST:\r\n"},
             Case{R"({"things": [{"id": "t9", "resourceId": "99999999999999999999", "clientId": "3B91C0D47E26",
                     "password": "x", "status": "ACTIVE"}]})",
                  false, false, "[DISPOSITIVO CENSITO PER ALTRO CLIENTE] POST:\r\n"},
             Case{R"({"raw": {"POST /auth": [200, "<html>busy</html>"]}})", false, false, "POST:\r\n"},
             Case{R"({"raw": {"GET /things/byresourceid/40617293851736204958": [200, "{\"data\": 5}"]}})", false,
                  false, "WiFi Censimento: \"Object required: data\"\r\nGET:\r\n"},
         }) {
        service_->configure(c.config);
        EXPECT_EQ(registerDevice(), c.result) << c.config << "\n" << errore;
        EXPECT_EQ(attivo, c.attivo) << c.config;
        EXPECT_TRUE(errore.starts_with(c.errorePrefix)) << c.config << "\n" << errore;
    }
}

// Key login goes over https, and the certificate is accepted through the extra CA file. Without
// that file the handshake fails, and errore holds the transport message followed by the trace with
// the key masked.
TEST_F(CloudServiceTest, Port443GoesOverHttpsWithTheExtraCa) {
    session.testBaseAddress = "http://secure.test";
    ASSERT_TRUE(registerDevice()) << errore;
    EXPECT_EQ(dominio, "http://secure.test;001");
    const JsonValue log = requests();
    EXPECT_EQ(log.item(1)["path"].text(), "/auth/key");
    EXPECT_EQ(log.item(1)["body"].text(), R"({"key":"KEY"})");

    // Without the CA the service's certificate is refused; nothing insecure by default.
    CloudSession strict;
    strict.httpSettings = settings;
    strict.httpSettings.caFile.clear();
    strict.testBaseAddress = "http://secure.test";
    EXPECT_FALSE(SkQuendCollaudo_WiFi_Censimento(&params.dictionary(), strict, "TEST", dominio, gia, attivo, errore));
    EXPECT_TRUE(errore.starts_with("WiFi Censimento: \"")) << errore;
    EXPECT_NE(errore.find("\r\nPOST:\r\nhttps://secure.test:443/auth/key\r\n{\"key\":\"***\"}"), std::string::npos)
        << errore;
}

// The service holds back its reply to POST /auth, and the 1000 ms receive timeout from
// httpSettings ends the call with a transport error and the login trace.
TEST_F(CloudServiceTest, SilentServiceTimesOut) {
    service_->configure(R"({"delay": {"POST /auth": 4}})");
    EXPECT_FALSE(registerDevice());
    EXPECT_TRUE(errore.starts_with("WiFi Censimento: \"")) << errore;
    EXPECT_NE(errore.find("\"\r\nPOST:\r\nhttp://cloud.test:80/auth\r\n"), std::string::npos) << errore;
}

} // namespace
