// Choosing the cloud account of a device from param_cloud.dat.

#include "cloud/cloud_account.h"

#include "support/json_parse.h"

#include <gtest/gtest.h>

namespace {

using tessaro::JsonParse;
using tessaro::JsonValue;
using tessaro::cloud::CloudAccount;
using tessaro::cloud::CloudAccountError;
using tessaro::cloud::Recupera_info_cloud;

// Entries a and b share address and family 001, so a search by key matches both. Entry c has no
// port and no cliente, the plain string item sits among the objects, d holds an object and a null
// among its later keys, and e has a null port.
const char* const kDomains = R"({"DOMINI": [
  {"id": "a", "dominio": "http://one", "famiglia": "001", "cliente": "First", "porta": "8080",
   "userlogin": "u1", "passwordlogin": "p1", "authkey": "k1", "userftp": "f1", "passwordftp": "fp1",
   "dominioftp": "ftp.one", "pathftp": "/apps/001", "modeftp": "passive"},
  {"id": "b", "dominio": "http://one", "famiglia": "001", "cliente": "Second", "porta": 443,
   "userlogin": "u2", "passwordlogin": "p2", "userftp": "f2", "passwordftp": "fp2",
   "dominioftp": "ftp.two", "pathftp": "/apps2/001"},
  {"id": "c", "dominio": "http://two", "famiglia": "002", "userlogin": "u3", "passwordlogin": "p3"},
  "not an object",
  {"id": "d", "dominio": "http://bad", "famiglia": "003", "porta": "80", "userlogin": "u",
   "passwordlogin": "p", "cliente": {"x": 1}, "modeftp": null},
  {"id": "e", "dominio": "http://null", "famiglia": "004", "porta": null}
]})";

class CloudAccountTest : public ::testing::Test {
protected:
    // The search key travels in the account itself, so dominio and Famiglia are set before the
    // call. An empty id means a search by that key; a non-empty id selects the entry by id and
    // overwrites the key with the entry's own values.
    bool find(const std::string& id, const std::string& dominio, const std::string& famiglia) {
        account.dominio = dominio;
        account.Famiglia = famiglia;
        return Recupera_info_cloud(&domains.dictionary(), id, account);
    }
    JsonValue domains = JsonParse(kDomains);
    CloudAccount account;
};

// Entries a and b both match, and b wins. Every output is rewritten from b, so keys absent in b
// come back empty instead of keeping a's values or the stale value set before the call.
TEST_F(CloudAccountTest, LastMatchingEntryWinsAndMissingKeysReadEmpty) {
    account.cliente = "stale";
    ASSERT_TRUE(find("", "http://one", "001"));
    EXPECT_EQ(account.cliente, "Second");
    EXPECT_EQ(account.PORTA, "443");  // a number is taken as text
    EXPECT_EQ(account.userLogin, "u2");
    EXPECT_EQ(account.passwordLogin, "p2");
    EXPECT_EQ(account.authkey, "");   // missing in the last entry, not the first one's key
    EXPECT_EQ(account.modeFtp, "");   // missing: passive FTP
    EXPECT_EQ(account.dominioFtp, "ftp.two");
    EXPECT_EQ(account.pathFtp, "/apps2/001");
}

TEST_F(CloudAccountTest, EntryWithoutPortGivesEmptyPort) {
    ASSERT_TRUE(find("", "http://two", "002"));
    EXPECT_EQ(account.PORTA, "");
    EXPECT_EQ(account.cliente, "");
}

TEST_F(CloudAccountTest, SearchByIdIgnoresAddressAndFamily) {
    ASSERT_TRUE(find("a", "http://elsewhere", "999"));
    EXPECT_EQ(account.dominio, "http://one");
    EXPECT_EQ(account.Famiglia, "001");
    EXPECT_EQ(account.authkey, "k1");
    EXPECT_EQ(account.modeFtp, "passive");
}

// On a miss the outputs fall back to their defaults (port "80", modeFtp "active", the rest empty),
// while dominio and Famiglia keep the key that was searched. Both comparisons are exact and
// case-sensitive, and a null dictionary also returns false.
TEST_F(CloudAccountTest, NoMatchResetsOutputsButKeepsTheKey) {
    account.userFtp = "stale";
    EXPECT_FALSE(find("", "http://one", "01"));  // exact comparison
    EXPECT_EQ(account.dominio, "http://one");
    EXPECT_EQ(account.Famiglia, "01");
    EXPECT_EQ(account.PORTA, "80");
    EXPECT_EQ(account.modeFtp, "active");
    EXPECT_EQ(account.userFtp, "");
    EXPECT_FALSE(find("", "HTTP://ONE", "001"));
    EXPECT_FALSE(Recupera_info_cloud(nullptr, "", account));
}

// Entry d is found by id. A bad value in a later key such as cliente or modeFtp is skipped, and
// that output keeps its default.
TEST_F(CloudAccountTest, BadValuesAmongTheLaterKeysAreSkipped) {
    ASSERT_TRUE(find("d", "", ""));
    EXPECT_EQ(account.cliente, "");        // an object: keeps the default
    EXPECT_EQ(account.modeFtp, "active");  // null: keeps the default
}

// A null port in entry e is not skipped: the lookup throws instead of returning false.
TEST_F(CloudAccountTest, BadValueAmongTheFirstKeysIsAnError) {
    EXPECT_THROW(find("e", "", ""), CloudAccountError);
}

} // namespace
