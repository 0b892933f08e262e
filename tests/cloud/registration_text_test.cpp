// Templates, escaping, the https switch and the registration record.

#include "cloud/registration_record.h"
#include "cloud/registration_text.h"
#include "support/json_format.h"

#include <gtest/gtest.h>

namespace {

using namespace tessaro::cloud;

TEST(RegistrationText, PortSwitchOnlyFor443) {
    struct Case {
        std::uint16_t port;
        const char* url;
        const char* expected;
    };
    for (const Case& c : {Case{443, "http://h:443/auth", "https://h:443/auth"},
                          Case{443, "http://h:80/x?u=http://y:80/", "https://h:443/x?u=https://y:443/"},
                          Case{80, "http://h:80/auth", "http://h:80/auth"},
                          Case{8443, "http://h:8443/auth", "http://h:8443/auth"}}) {
        std::string url = c.url;
        // Adegua_Url_Porta rewrites the string in place, so the copy in url is compared rather
        // than c.url.
        Adegua_Url_Porta(c.port, url);
        EXPECT_EQ(url, c.expected);
    }
}

// fillTemplate replaces #n with the nth value, counting from 1.
TEST(RegistrationText, TemplatesAreFilledInOnePass) {
    EXPECT_EQ(fillTemplate("#1:#2/things/#3", {"http://h", "80", "7"}), "http://h:80/things/7");
    // The first value contains "#2" but is not expanded again: substitution happens in a single
    // pass over the template.
    EXPECT_EQ(fillTemplate("{\"a\":\"#1\",\"b\":\"#2\",\"c\":\"#2\"}", {"x#2y", "z"}),
              "{\"a\":\"x#2y\",\"b\":\"z\",\"c\":\"z\"}");
    // A placeholder with no matching value (#4 when only one value is given) and a bare trailing #
    // are both left as written.
    EXPECT_EQ(fillTemplate("#1 #4 #", {"a"}), "a #4 #");
}

TEST(RegistrationText, EscapingKeepsPlainValuesAndGuardsTheRest) {
    EXPECT_EQ(tessaro::jsonEscape("e543eeebaa65eab59199"), "e543eeebaa65eab59199");
    EXPECT_EQ(tessaro::jsonEscape("a\"b\\c\nd\x01\xC3\xA8"), "a\\\"b\\\\c\\nd\\u0001\xC3\xA8");
    EXPECT_EQ(percentEncode("001-101-101"), "001-101-101");
    EXPECT_EQ(percentEncode("a/b c?#%\xC3\xA8"), "a%2Fb%20c%3F%23%25%C3%A8");
}

TEST(RegistrationText, PortText) {
    std::uint16_t port = 0;
    EXPECT_TRUE(parsePort("443", port));
    EXPECT_EQ(port, 443);
    // These inputs are rejected: empty text, zero, values above 65535, any non-digit (trailing, a
    // sign or a leading space). The test does not check what port holds after a failure.
    for (const char* bad : {"", "0", "65536", "80a", "-1", " 80"}) EXPECT_FALSE(parsePort(bad, port)) << bad;
}

// The family code is the first three characters of the application id, with a leading 9 read as 0;
// empty input gives an empty code.
TEST(RegistrationRecordTest, FamilyCodeReadsALeadingNineAsZero) {
    EXPECT_EQ(familyCode("901-101-101"), "001");
    EXPECT_EQ(familyCode("001-101-101"), "001");
    EXPECT_EQ(familyCode("923"), "023");
    EXPECT_EQ(familyCode("9"), "09");
    EXPECT_EQ(familyCode(""), "");
}

TEST(RegistrationRecordTest, ResourceIdCarriesDateAndNumbers) {
    std::string date, first, second;
    Decodifica_ResourceId("28553740494524392521", date, first, second);
    EXPECT_EQ(date, "12/03/24");
    EXPECT_EQ(first, "000123");
    EXPECT_EQ(second, "000456");
    // The test record's check digits do not match: the defaults stand.
    for (const char* id : {"40617293851736204958", "28553740494524392522", "123"}) {
        Decodifica_ResourceId(id, date, first, second);
        EXPECT_EQ(date, "00/00/00") << id;
        EXPECT_EQ(first + "_" + second, "000000_000000") << id;
    }
}

TEST(RegistrationRecordTest, RecordsAreCheckedBeforeUse) {
    RegistrationRecord r;
    // Fields are split on ';' in the order clientId, resourceId, password, applicationId,
    // baseAddress, and fields after the fifth are ignored. An empty return means success. The
    // resource id here fails Decodifica_ResourceId's check, but the record is still accepted.
    EXPECT_EQ(parseRecord("3B91C0D47E26;40617293851736204958;e543eeebaa65eab59199;001-101-101;http://h;extra", r), "");
    EXPECT_EQ(r.clientId, "3B91C0D47E26");
    EXPECT_EQ(r.applicationId, "001-101-101");
    EXPECT_EQ(r.baseAddress, "http://h");
    struct Case {
        const char* record;
        const char* errore;
    };
    // Each error string is Italian text naming the first check that failed: the field count, a
    // base address starting with https, or the length of the client id (12), resource id (20) or
    // password (20).
    for (const Case& c : {
             Case{"a;b;c;d", "dati censimento non validi: 4 campi invece di 5"},
             Case{"3B91C0D47E26;40617293851736204958;e543eeebaa65eab59199;001-101-101;https://h",
                  "dominio ricevuto dal dispositivo non valido: 'https://h'"},
             Case{"3B91C0D47E2;40617293851736204958;e543eeebaa65eab59199;001-101-101;http://h",
                  "dati censimento non validi: client id di 11 caratteri invece di 12"},
             Case{"3B91C0D47E26;4061729385173620495;e543eeebaa65eab59199;001-101-101;http://h",
                  "dati censimento non validi: resource id di 19 caratteri invece di 20"},
             Case{"3B91C0D47E26;40617293851736204958;e543eeebaa65eab591991;001-101-101;http://h",
                  "dati censimento non validi: password di 21 caratteri invece di 20"},
         })
        EXPECT_EQ(parseRecord(c.record, r), c.errore) << c.record;
}

TEST(RegistrationRecordTest, TestRecord) {
    const RegistrationRecord r = testRecord(false, "http://svc");
    EXPECT_EQ(r.clientId, "3B91C0D47E26");
    EXPECT_EQ(r.resourceId, "40617293851736204958");
    EXPECT_EQ(r.password, "e543eeebaa65eab59199");
    // With false, the application id starts with 9; with true, it starts with 001. familyCode maps
    // both to "001".
    EXPECT_EQ(r.applicationId, "901-101-101");
    EXPECT_EQ(testRecord(true, "http://svc").applicationId, "001-101-101");
}

} // namespace
