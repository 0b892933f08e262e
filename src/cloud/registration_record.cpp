/*
 * Parses and checks the five-field registration record, supplies the built-in test record, derives
 * the family code and decodes a resource id with the board-serial routines. parseRecord splits on
 * ';' and fills the record before checking it, so the caller holds the read fields even when an
 * error text comes back. Decodifica_ResourceId writes its defaults first and replaces them only
 * once the serial check passes.
 */
#include "cloud/registration_record.h"

#include "cloud/registration_text.h"
#include "devlink/serial_number.h"

#include <utility>
#include <vector>

namespace tessaro::cloud {

namespace {

constexpr const char* kTestClientId = "3B91C0D47E26";
constexpr const char* kTestResourceId = "40617293851736204958";
constexpr const char* kTestPassword = "e543eeebaa65eab59199";
// The two test application ids differ only in the first group, and familyCode maps both to "001".
constexpr const char* kTestApplicationRegister = "901-101-101";
constexpr const char* kTestApplicationDelete = "001-101-101";
constexpr const char* kHttpScheme = "http://";

// A minimum: fields after the fifth pass unread.
constexpr std::size_t kFieldCount = 5;
constexpr std::size_t kClientIdLength = 12;
// Tied to the serial length because Decodifica_ResourceId decodes the resource id as a serial.
constexpr std::size_t kResourceIdLength = devlink::kSerialLength;
constexpr std::size_t kPasswordLength = 20;

// Example: lengthError("password", 19, 20) gives "dati censimento non validi: password di 19
// caratteri invece di 20".
std::string lengthError(const char* field, std::size_t length, std::size_t expected) {
    return std::string("dati censimento non validi: ") + field + " di " + std::to_string(length) +
           " caratteri invece di " + std::to_string(expected);
}

} // namespace

RegistrationRecord testRecord(bool forDeletion, const std::string& baseAddress) {
    return {kTestClientId, kTestResourceId, kTestPassword,
            forDeletion ? kTestApplicationDelete : kTestApplicationRegister, baseAddress};
}

std::string parseRecord(const std::string& stringa, RegistrationRecord& record) {
    const std::vector<std::string> fields = splitText(stringa, ';');
    // splitText always yields at least one field, so "a;b" reports "2 campi invece di 5".
    if (fields.size() < kFieldCount)
        return "dati censimento non validi: " + std::to_string(fields.size()) + " campi invece di " +
               std::to_string(kFieldCount);
    // Assigned before the checks, so the record is overwritten even when an error text is
    // returned.
    record = {fields[0], fields[1], fields[2], fields[3], fields[4]};
    if (record.baseAddress.find(kHttpScheme) == std::string::npos)
        return "dominio ricevuto dal dispositivo non valido: '" + record.baseAddress + "'";
    if (record.clientId.size() != kClientIdLength)
        return lengthError("client id", record.clientId.size(), kClientIdLength);
    if (record.resourceId.size() != kResourceIdLength)
        return lengthError("resource id", record.resourceId.size(), kResourceIdLength);
    if (record.password.size() != kPasswordLength)
        return lengthError("password", record.password.size(), kPasswordLength);
    return {};
}

std::string familyCode(const std::string& applicationId) {
    // splitText returns at least one field, so front() exists even for an empty id; an id without
    // '-' is taken whole.
    const std::string group = splitText(applicationId, '-').front();
    // Keeps only the last two characters after the "0": "901" gives "001", "9123" gives "023".
    if (!group.empty() && group.front() == '9') return "0" + rightText(group, 2);
    return group;
}

void Decodifica_ResourceId(const std::string& resourceId, std::string& data, std::string& numero1,
                           std::string& numero2) {
    // Set first so every early return leaves these defaults.
    data = "00/00/00";
    numero1 = "000000";
    numero2 = "000000";
    // The resource id is written like a board serial number: same shuffle, same check.
    if (resourceId.size() != kResourceIdLength) return;
    // Only a resource id of the right length whose decoded codes pass serialCheckOk replaces the
    // defaults.
    const devlink::SerialCodes decoded = devlink::decodeSerial(devlink::serialCodes(resourceId));
    if (!devlink::serialCheckOk(decoded)) return;
    devlink::BoardIdentity identity = devlink::boardIdentity(decoded);
    data = std::move(identity.data_boot);
    numero1 = std::move(identity.numero_prog);
    numero2 = std::move(identity.modello);
}

} // namespace tessaro::cloud
