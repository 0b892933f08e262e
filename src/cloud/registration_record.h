#pragma once
// The registration record a WiFi device hands over for the cloud:
// "clientId;resourceId;password;applicationId;baseAddress".

#include <string>
#include <string_view>

namespace tessaro::cloud {

// Given instead of a record, selects the built-in test record.
inline constexpr std::string_view kTestRecordName = "TEST";

struct RegistrationRecord {
    std::string clientId;       // 12 upper-case hexadecimal characters
    std::string resourceId;     // 20 decimal digits
    std::string password;       // 20 lower-case hexadecimal characters
    std::string applicationId;  // "FFF-AAA-BBB"
    std::string baseAddress;    // "http://" + host of the cloud service
};

// The built-in test record on baseAddress; its application id is
// "901-101-101" for a registration and "001-101-101" for a deletion.
RegistrationRecord testRecord(bool forDeletion, const std::string& baseAddress);

// Splits stringa into record. Returns "" when it has five fields whose base
// address holds "http://" and whose first three fields have their lengths
// (12, 20, 20); otherwise the errore text for the caller. Fields after the
// fifth are ignored.
std::string parseRecord(const std::string& stringa, RegistrationRecord& record);

// The family code of the account look-up: the first group of the application
// id, with a leading "9" read as "0" ("901" -> "001").
std::string familyCode(const std::string& applicationId);

// Decodifica_ResourceId: the date ("dd/mm/yy") and the two 6-digit numbers a
// resource id carries; "00/00/00", "000000", "000000" when its check digits
// do not match or it is not 20 characters long.
void Decodifica_ResourceId(const std::string& resourceId, std::string& data, std::string& numero1,
                           std::string& numero2);

} // namespace tessaro::cloud
