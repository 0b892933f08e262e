#pragma once
// Access to the private transport of clsBCS, the way the command layer, the
// download and the Modbus switch use it from inside the object: for tests,
// fuzz targets and the command line's link check. Not for hosts.

#include "devlink/bench_carrier.h"
#include "devlink/clsBCS.h"

namespace tessaro::devlink {

struct BcsInternals {
    static TransportState& transport(clsBCS& bcs) { return bcs.transport_; }
    static ModbusListenState& modbus(clsBCS& bcs) { return bcs.modbus_; }
    static IdentityState& identity(clsBCS& bcs) { return bcs.identity_; }
    static const ControlRefs& controls(const clsBCS& bcs) { return bcs.controls_; }

    static bool Invia_Ricevi(clsBCS& bcs, std::string_view frame, std::int16_t NumDati_Attesi) {
        return bcs.Invia_Ricevi(frame, NumDati_Attesi);
    }
    static bool exchangeBoot(clsBCS& bcs, std::initializer_list<std::uint8_t> fields, std::int16_t replyKind) {
        return bcs.exchangeBoot(fields, replyKind);
    }
    static void Ricevi_Frame(clsBCS& bcs, std::string_view chunk) { bcs.Ricevi_Frame(chunk); }
    static void Ricevi_Modbus(clsBCS& bcs, std::string_view chunk) { bcs.Ricevi_Modbus(chunk); }

    // The bench carrier of the process (the bench subsystem sets it with BancoTest).
    static void setBenchCarrier(BenchCarrier* carrier);
};

} // namespace tessaro::devlink
