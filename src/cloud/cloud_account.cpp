/*
 * Picks a cloud account out of the parsed param_cloud dictionary and copies its fields into a
 * CloudAccount. Recupera_info_cloud walks the DOMINI collection and uses matches and equalsText to
 * select entries, either by id or by domain plus family. For each selected entry, copyRequired and
 * copyOptional move each key's text into the account. Required keys throw on a null or non-text
 * value, while optional ones are skipped.
 */
#include "cloud/cloud_account.h"

#include <optional>
#include <utility>

namespace tessaro::cloud {

namespace {

constexpr const char* kDomainsKey = "DOMINI";

// A matching test on a value that is no text never matches (null, containers).
bool equalsText(const JsonValue& value, const std::string& expected) {
    // So an empty search key matches an entry that lacks that key; for example, a Famiglia of ""
    // matches an entry with no "famiglia".
    if (value.isEmpty()) return expected.empty(); // a missing key reads as ""
    if (value.isNull()) return false;
    const std::optional<std::string> text = value.toText();
    return text && *text == expected;
}

bool matches(const JsonValue& entry, const std::string& find_id, const CloudAccount& key) {
    if (!entry.isDictionary()) return false;
    // A non-empty find_id ignores dominio and famiglia entirely.
    if (!find_id.empty()) return equalsText(entry["id"], find_id);
    return equalsText(entry["dominio"], key.dominio) && equalsText(entry["famiglia"], key.Famiglia);
}

// The value as text: "" when missing, nullopt when it cannot be text.
std::optional<std::string> copyText(const JsonValue& value) {
    // Null is rejected here; a missing key or a container is left to toText, which decides between
    // text and nullopt.
    if (value.isNull()) return std::nullopt;
    return value.toText();
}

void copyRequired(const JsonValue& entry, const char* key, std::string& target) {
    const std::optional<std::string> text = copyText(entry[key]);
    if (!text) {
        // The message tells a null value apart from any other non-text value and names the key,
        // for example "Type mismatch: porta".
        throw CloudAccountError(std::string(entry[key].isNull() ? "Invalid use of Null" : "Type mismatch") + ": " +
                                key);
    }
    target = *text;
}

void copyOptional(const JsonValue& entry, const char* key, std::string& target) {
    if (std::optional<std::string> text = copyText(entry[key])) target = std::move(*text);
}

} // namespace

bool Recupera_info_cloud(const JsonDictionary* Param_Cloud, const std::string& find_id, CloudAccount& account) {
    // Only dominio and Famiglia survive the reset, because matches reads them as the search keys;
    // every other field returns to its default ("80", "active" or "").
    CloudAccount defaults;
    defaults.dominio = std::move(account.dominio);
    defaults.Famiglia = std::move(account.Famiglia);
    account = std::move(defaults);
    if (Param_Cloud == nullptr) return false;

    const JsonValue& domains = (*Param_Cloud)[kDomainsKey];
    // No DOMINI array leaves the defaults and returns false.
    if (!domains.isCollection()) return false;
    bool found = false;
    for (const JsonValue& entry : domains.collection()) {
        // Every matching entry is copied over the last one, so the final match wins and found
        // stays true.
        if (!matches(entry, find_id, account)) continue;
        copyRequired(entry, "dominio", account.dominio);
        copyRequired(entry, "porta", account.PORTA);
        copyRequired(entry, "userlogin", account.userLogin);
        copyRequired(entry, "passwordlogin", account.passwordLogin);
        copyOptional(entry, "authkey", account.authkey);
        copyOptional(entry, "modeftp", account.modeFtp);
        copyOptional(entry, "userftp", account.userFtp);
        copyOptional(entry, "passwordftp", account.passwordFtp);
        copyOptional(entry, "dominioftp", account.dominioFtp);
        copyOptional(entry, "pathftp", account.pathFtp);
        copyOptional(entry, "famiglia", account.Famiglia);
        copyOptional(entry, "cliente", account.cliente);
        found = true;
    }
    return found;
}

} // namespace tessaro::cloud
