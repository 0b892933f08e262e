#include "cloud/registration_record.h"

#include "cloud/registration_text.h"

#include <array>
#include <vector>

namespace tessaro::cloud {

namespace {

constexpr const char* kTestClientId = "3B91C0D47E26";
constexpr const char* kTestResourceId = "40617293851736204958";
constexpr const char* kTestPassword = "e5a19f03b7d24c6e8a01";
constexpr const char* kTestApplicationRegister = "901-101-101";
constexpr const char* kTestApplicationDelete = "001-101-101";
constexpr const char* kHttpScheme = "http://";

constexpr std::size_t kFieldCount = 5;
constexpr std::size_t kClientIdLength = 12;
constexpr std::size_t kResourceIdLength = 20;
constexpr std::size_t kPasswordLength = 20;
constexpr std::size_t kCheckedLength = 18;

// Decoded position of resource-id character i (the board serial number's order).
constexpr std::array<std::size_t, kResourceIdLength> kDecodedPosition = {12, 3,  11, 6, 0, 4, 1, 16, 18, 15,
                                                                         10, 7, 13, 19, 9, 5, 2, 8, 14, 17};

std::string lengthError(const char* field, std::size_t length, std::size_t expected) {
    return std::string("dati censimento non validi: ") + field + " di " + std::to_string(length) +
           " caratteri invece di " + std::to_string(expected);
}

// The number the leading digits of text form (0 without any).
int leadingNumber(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

RegistrationRecord testRecord(bool forDeletion, const std::string& baseAddress) {
    return {kTestClientId, kTestResourceId, kTestPassword,
            forDeletion ? kTestApplicationDelete : kTestApplicationRegister, baseAddress};
}

std::string parseRecord(const std::string& stringa, RegistrationRecord& record) {
    const std::vector<std::string> fields = splitText(stringa, ';');
    if (fields.size() < kFieldCount)
        return "dati censimento non validi: " + std::to_string(fields.size()) + " campi invece di " +
               std::to_string(kFieldCount);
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
    const std::string group = splitText(applicationId, '-').front();
    if (!group.empty() && group.front() == '9') return "0" + rightText(group, 2);
    return group;
}

void Decodifica_ResourceId(const std::string& resourceId, std::string& data, std::string& numero1,
                           std::string& numero2) {
    data = "00/00/00";
    numero1 = "000000";
    numero2 = "000000";
    if (resourceId.size() != kResourceIdLength) return;

    std::string decoded(kResourceIdLength, '\0');
    for (std::size_t i = 0; i < kResourceIdLength; ++i) {
        int code = static_cast<unsigned char>(resourceId[i]);
        if (i % 2 == 1) {
            code += 5;
            if (code >= '0' + 10) code -= 10;
        } else {
            code -= 2;
            if (code < '0') code += 10;
        }
        decoded[kDecodedPosition[i]] = static_cast<char>(code);
    }
    int sum = 0;
    for (std::size_t i = 0; i < kCheckedLength; ++i) sum = (sum + static_cast<unsigned char>(decoded[i])) % 256;
    if (leadingNumber(std::string_view(decoded).substr(kCheckedLength)) != sum % 100) return;

    data = decoded.substr(0, 2) + "/" + decoded.substr(2, 2) + "/" + decoded.substr(4, 2);
    numero1 = decoded.substr(6, 6);
    numero2 = decoded.substr(12, 6);
}

} // namespace tessaro::cloud
