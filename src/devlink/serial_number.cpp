/*
 * Turns the 20-character board serial number into codes and back, undoes its shift and shuffle,
 * tests its two check digits, splits out boot date, progressive number and model, and checks model
 * and boot date against an allowed-model list. The usual path is serialCodes, then decodeSerial,
 * then serialCheckOk and boardIdentity on the decoded codes. checkAllowedModels then reads the
 * boot date with parseBootDate and each list date with parseListDate. The helpers number,
 * validDate, threeParts and splitCommas are shared by those parsers, and no state is kept between
 * calls.
 */
#include "devlink/serial_number.h"

#include <charconv>

namespace tessaro::devlink {

namespace {

constexpr int kDigitZero = '0';
constexpr int kDigitNine = '9';
// Worked example: an even-position raw '1' (49) becomes 47, below '0', so it wraps to 57 ('9'); an
// odd-position raw '7' (55) becomes 60, above '9', so it wraps to 50 ('2').
constexpr int kEvenShift = -2;
constexpr int kOddShift = 5;
constexpr int kDigitCount = 10;
constexpr std::size_t kCheckedCount = 18;  // codes 0..17 enter the check sum
// Two check digits, so the sum is compared modulo 100.
constexpr int kCheckModulo = 100;
// A two-digit year yy is read as 2000 + yy.
constexpr int kFirstYearOfCentury = 2000;

constexpr std::string_view kCrLf = "\r\n";

bool isDigit(int code) { return code >= kDigitZero && code <= kDigitNine; }

// Each code is cut to its low byte; from + count must not exceed 20, as the array is indexed
// directly.
std::string slice(const SerialCodes& codes, std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = from; i < from + count; ++i) out += static_cast<char>(codes[i] & 0xFF);
    return out;
}

// Decimal digits only (no sign, no blanks).
std::optional<int> number(std::string_view text) {
    // Capping at 4 digits keeps the value at most 9999, so from_chars cannot overflow and a year
    // has at most 4 digits.
    if (text.empty() || text.size() > 4) return std::nullopt;
    for (char c : text)
        if (!isDigit(static_cast<unsigned char>(c))) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Gregorian rule: 2024 and 2000 are leap years, 2100 is not.
bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::optional<SerialDate> validDate(int year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays. The year is not range-checked.
    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    // Example: 29/02/2023 gives 28 days and fails, while 29/02/2024 gives 29 and passes.
    const int days = kDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0);
    if (day > days) return std::nullopt;
    return SerialDate{year, month, day};
}

// Splits "a?b?c" at one separator among "/-."; nothing unless three parts.
std::optional<std::array<std::string_view, 3>> threeParts(std::string_view text) {
    const std::size_t first = text.find_first_of("/-.");
    if (first == std::string_view::npos) return std::nullopt;
    const char sep = text[first];
    const std::size_t second = text.find(sep, first + 1);
    // The first separator found fixes which character the other one must be. "2024-03.05" fails
    // for want of a second '-', and "1/2/3/4" fails on its third separator. Empty parts pass here
    // but are refused later by number.
    if (second == std::string_view::npos || text.find(sep, second + 1) != std::string_view::npos) return std::nullopt;
    return std::array<std::string_view, 3>{text.substr(0, first), text.substr(first + 1, second - first - 1),
                                           text.substr(second + 1)};
}

// Always returns at least one field (an empty text gives one empty field), which lets
// checkAllowedModels read fields[0] unchecked. A trailing comma gives an empty last field.
std::vector<std::string_view> splitCommas(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

} // namespace

// A shorter text leaves the remaining codes at 0 and a longer one is cut at 20. Bytes are read
// unsigned, so codes are 0..255.
SerialCodes serialCodes(std::string_view text) {
    SerialCodes codes{};
    for (std::size_t i = 0; i < kSerialLength && i < text.size(); ++i)
        codes[i] = static_cast<unsigned char>(text[i]);
    return codes;
}

std::string serialText(const SerialCodes& codes) { return slice(codes, 0, kSerialLength); }

// kSerialOrder holds each of 0..19 once, so every decoded slot is written exactly once. For
// example, raw character 0 lands at decoded position 12 and raw character 4 at position 0.
SerialCodes decodeSerial(const SerialCodes& raw) {
    SerialCodes decoded{};
    for (std::size_t i = 0; i < kSerialLength; ++i) {
        int v = raw[i];
        if (i % 2 == 0) {
            v += kEvenShift;
            if (v < kDigitZero) v += kDigitCount;
        } else {
            v += kOddShift;
            if (v > kDigitNine) v -= kDigitCount;
        }
        decoded[static_cast<std::size_t>(kSerialOrder[i])] = static_cast<std::int16_t>(v);
    }
    return decoded;
}

// The sum uses character codes, not digit values. Eighteen '0' codes give 18 * 48 = 864, which is
// 96 modulo 256, so the check digits must read "96".
bool serialCheckOk(const SerialCodes& decoded) {
    int sum = 0;
    for (std::size_t i = 0; i < kCheckedCount; ++i) sum = (sum + decoded[i]) & 0xFF;
    int check = 0;
    // The loop stops at the first non-digit: a non-digit code 18 gives check 0, and a non-digit
    // code 19 leaves a single-digit check.
    for (std::size_t i = kCheckedCount; i < kSerialLength && isDigit(decoded[i]); ++i)
        check = check * 10 + (decoded[i] - kDigitZero);
    return sum % kCheckModulo == check;
}

// Decoded codes 0..5 form the date as three pairs joined by "/", 6..11 the progressive number and
// 12..17 the model. The check codes 18 and 19 are left out.
BoardIdentity boardIdentity(const SerialCodes& decoded) {
    return {slice(decoded, 0, 2) + "/" + slice(decoded, 2, 2) + "/" + slice(decoded, 4, 2), slice(decoded, 6, 6),
            slice(decoded, 12, 6)};
}

std::optional<SerialDate> parseBootDate(std::string_view text) {
    // Exactly 8 characters with '/' third and sixth, so "05/03/24" gives 2024-03-05 but "5/3/2024"
    // gives nothing.
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return std::nullopt;
    const auto day = number(text.substr(0, 2));
    const auto month = number(text.substr(3, 2));
    const auto year = number(text.substr(6, 2));
    if (!day || !month || !year) return std::nullopt;
    return validDate(kFirstYearOfCentury + *year, *month, *day);
}

std::optional<SerialDate> parseListDate(std::string_view text) {
    const auto parts = threeParts(text);
    if (!parts) return std::nullopt;
    const auto& [a, b, c] = *parts;
    const auto na = number(a), nb = number(b), nc = number(c);
    if (!na || !nb || !nc) return std::nullopt;
    // A 4-digit first part means year first: "2024.3.5" gives 2024-03-05.
    if (a.size() == 4 && b.size() <= 2 && c.size() <= 2) return validDate(*na, *nb, *nc);
    if (a.size() > 2 || b.size() > 2) return std::nullopt;
    // Otherwise day comes first: "5-3-2024" and "5-3-24" both give 2024-03-05, while a 1- or
    // 3-digit last part, as in "05/03/024", gives nothing.
    if (c.size() == 4) return validDate(*nc, *nb, *na);
    if (c.size() == 2) return validDate(kFirstYearOfCentury + *nc, *nb, *na);
    return std::nullopt;
}

std::string checkAllowedModels(const std::vector<std::string>& allowed, std::string_view modello,
                               std::string_view data_boot) {
    // An empty list puts no restriction on any board.
    if (allowed.empty()) return "";
    std::string message = std::string(kMsgSerialCheck) + std::string(kCrLf) + "-R:" + quoted(modello);
    const std::optional<SerialDate> boot = parseBootDate(data_boot);
    for (const std::string& entry : allowed) {
        const std::vector<std::string_view> fields = splitCommas(entry);
        // Each entry reached gets its "-W:" line before the model test, so a failing message lists
        // every entry.
        message += std::string(kCrLf) + "-W:" + quoted(fields[0]);
        // Models are compared exactly, including case.
        if (fields[0] != modello) continue;
        // A matching entry that does not split into exactly two fields ends the check with "",
        // whatever the boot date.
        if (fields.size() != 2) return "";
        // The entry allows boards booted on or after its date; a date that
        // cannot be read allows nothing.
        const std::optional<SerialDate> from = parseListDate(fields[1]);
        // Example: entry "ABC123,01/01/2024" with boot "05/03/24" returns "". With boot "15/12/23"
        // the loop goes on, and the message ends up with the "-R:" and "-W:" lines.
        if (from && boot && !(*from > *boot)) return "";
    }
    return message;
}

} // namespace tessaro::devlink
