// Decoding of the version reply (SkQuend_Versione_Dispositivo) on any reply,
// then the identity tables on the pair it carries. The first byte picks the
// device kind.
#include "devtest/device_kinds.h"
#include "devtest/identity_tables.h"
#include "devtest/version_reply.h"

#include "input_file.h"

#include <cstddef>
#include <cstdint>

using namespace tessaro;
using namespace tessaro::devtest;

namespace {

constexpr std::int32_t kKinds[] = {BADGE_PROX_T2,     BADGE_PROX_T1, BADGE_READER,      DISPO_CENTRALE,
                                   TERMINALE_GRAPH,   ESPANSIONE_I_O_T1, SENSORE_LUT,   Infrarossi,
                                   ESPANSIONE_I_O_T2, SENSORE_RADIO, ESPANSIONE_I_O,    TELECOMANDO};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Kinds outside the enumeration (first byte >= 0x80) go through as raw values.
    const std::int32_t kind = data[0] < 0x80 ? kKinds[data[0] % std::size(kKinds)] : data[0];
    const VersionReply reply = decodeVersionReply(tessaro::fuzz::asText(data + 1, size - 1), kind);

    bool verticale = false;
    (void)DecodificaLsbMsb(reply.Msb, reply.Lsb, verticale);
    for (const std::int32_t sensor : {P_S_NONP, P_S_LUMEN, P_S_HUMI, P_S_TEMP}) {
        (void)DecodificaLsbMsb_IndiceSensore(reply.Msb, reply.Lsb, sensor);
        (void)DecodificaLsbMsb_IndiceCorrezione(reply.Msb, reply.Lsb, sensor);
    }
    (void)deviceKindName(kind);
    return 0;
}
