#pragma once
// Device kinds of the bus and the sensor kinds of the identity tables.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaro {

// Device kinds; the value is the device byte of a command frame (mostly a
// capital letter).
enum ENUM_DISPO : std::int32_t {
    BADGE_PROX_T2 = 11,
    BADGE_PROX_T1 = 22,
    BADGE_READER = 66,      // "B"
    DISPO_CENTRALE = 67,    // "C"
    TERMINALE_GRAPH = 71,   // "G"
    ESPANSIONE_I_O_T1 = 73, // "I"
    SENSORE_LUT = 76,       // "L"
    Infrarossi = 77,        // "M"
    ESPANSIONE_I_O_T2 = 79, // "O"
    SENSORE_RADIO = 82,     // "R"
    ESPANSIONE_I_O = 83,    // "S"
    TELECOMANDO = 84,       // "T"
};

// Sensor kinds whose position the identity tables give.
enum Puntatore_Sens : std::int16_t {
    P_S_NONP = -1,  // none
    P_S_LUMEN = 0,  // light
    P_S_HUMI = 1,   // humidity
    P_S_TEMP = 2,   // temperature
};

namespace devtest {

// The enumerator name of a device kind ("SENSORE_LUT"); "" for a value that
// is not a device kind.
std::string_view deviceKindName(std::int32_t kind);

// A device kind from its enumerator name (case-insensitive), its letter
// ("L", either case) or its decimal value ("76"); nothing when none matches.
std::optional<ENUM_DISPO> parseDeviceKind(std::string_view text);

} // namespace devtest
} // namespace tessaro
