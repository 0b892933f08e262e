#pragma once
// Decoding of the reply to the version query (command 0x0D). Every field is
// decoded on its own: a field the reply is too short for, or whose digits are
// not hexadecimal, keeps its default and the others are still read.

#include "devtest/device_kinds.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro::devtest {

inline constexpr std::uint8_t kCmdVersione = 0x0D;
inline constexpr std::uint8_t kCmdReset = 0x02;

// Graphics version of a device without a graphics part.
inline constexpr std::string_view kNoGraphicsVersion = "00";

struct VersionReply {
    std::int32_t Msb = 0;
    std::int32_t Lsb = 0;
    std::string Versione_Firmware;
    std::string Data_Firmware;             // "dd/mm/yy"; never set for DISPO_CENTRALE
    std::string Seriale;                   // the 20 serial characters as they stand
    std::string Versione_Grafica_Prevista{kNoGraphicsVersion};
    std::string Versione_Grafica_Letta{kNoGraphicsVersion};
};

// The fields of a version reply (the whole frame as received, start marker
// at character 1) sent by a device of the given kind.
VersionReply decodeVersionReply(std::string_view reply, std::int32_t kind);

} // namespace tessaro::devtest
