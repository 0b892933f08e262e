#pragma once
// What a device's identity pair (MSB, LSB), as the version query returns it,
// says about the device: its model name and where its sensors sit among the
// values it reports.

#include "devtest/device_kinds.h"

#include <cstdint>
#include <string>

namespace tessaro::devtest {

// DecodificaLsbMsb: the model name of the pair; a vertical variant ends in
// " VERT." and sets verticale to true (otherwise verticale is left as it
// was). An unknown pair gives "MSB 0x<MM>, LSB 0x<LL>" (upper-case hex).
std::string DecodificaLsbMsb(std::int32_t Msb, std::int32_t Lsb, bool& verticale);
std::string DecodificaLsbMsb(std::int32_t Msb, std::int32_t Lsb);

// DecodificaLsbMsb_IndiceSensore: position of the sensor among the values
// the device reports; -1 when it has none (always for P_S_NONP).
std::int16_t DecodificaLsbMsb_IndiceSensore(std::int32_t Msb, std::int32_t Lsb, std::int32_t Tipo_Sensore);

// DecodificaLsbMsb_IndiceCorrezione: index of the sensor's correction
// (offset) slot; -1 when there is none.
std::int16_t DecodificaLsbMsb_IndiceCorrezione(std::int32_t Msb, std::int32_t Lsb, std::int32_t Tipo_Sensore);

} // namespace tessaro::devtest
