#pragma once
// The board serial number: 20 characters, normally decimal digits, holding in
// shuffled and shifted form the boot (production) date, a progressive number,
// a model code and two check digits. Pure computations; clsBCS keeps the
// result in its identity properties.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::devlink {

inline constexpr std::size_t kSerialLength = 20;
// Reported instead of the serial number when it is not decoded.
inline const std::string kSerialPlaceholder(kSerialLength, '#');

// Decoded position of raw serial character i (m_OrdineSeriale).
inline constexpr std::array<std::int16_t, kSerialLength> kSerialOrder = {12, 3,  11, 6, 0, 4, 1, 16, 18, 15,
                                                                        10, 7, 13, 19, 9, 5, 2, 8, 14, 17};

inline constexpr std::string_view kMsgSerialLength = "Lunghezza serial number non valida";
inline constexpr std::string_view kMsgSerialCheck = "Verifica serial number fallita";

// Codes of the raw or decoded characters (m_SerialeBytes entries 0..19).
using SerialCodes = std::array<std::int16_t, kSerialLength>;

// The codes of the first 20 bytes of text (missing ones are 0).
SerialCodes serialCodes(std::string_view text);
// The codes as text, one byte per code (codes are taken modulo 256).
std::string serialText(const SerialCodes& codes);

// Undoes the shift of every raw character (even positions -2, odd +5, kept
// within the digits) and puts it at its decoded position. Defined for any
// code: a non-digit comes out as some other code, never out of range.
SerialCodes decodeSerial(const SerialCodes& raw);

// True when the sum of decoded codes 0..17 (modulo 256, then modulo 100)
// equals the number the leading digits of codes 18, 19 form (0 without any).
bool serialCheckOk(const SerialCodes& decoded);

// The identity a decoded serial number carries.
struct BoardIdentity {
    std::string data_boot;    // "dd/mm/yy"
    std::string numero_prog;  // 6 characters
    std::string modello;      // 6 characters
};
BoardIdentity boardIdentity(const SerialCodes& decoded);

// A calendar date, compared as a whole.
struct SerialDate {
    int year = 0;
    int month = 0;
    int day = 0;
    auto operator<=>(const SerialDate&) const = default;
};

// A boot date "dd/mm/yy"; the two-digit year is 2000..2099. Nothing for
// anything that is not a valid date in that form.
std::optional<SerialDate> parseBootDate(std::string_view text);
// A date of the allowed-model list: "dd/mm/yyyy", "dd/mm/yy" (2000..2099) or
// "yyyy-mm-dd", with "/", "-" or "." between day, month and year. Nothing for
// anything else.
std::optional<SerialDate> parseListDate(std::string_view text);

// The outcome of checking a model and boot date against the allowed-model
// list (entries model + "," + date): "" when the list is empty or an entry
// for the model allows the date, else "Verifica serial number fallita" with
// the "-R:" line of the board and a "-W:" line per entry.
std::string checkAllowedModels(const std::vector<std::string>& allowed, std::string_view modello,
                               std::string_view data_boot);

} // namespace tessaro::devlink
