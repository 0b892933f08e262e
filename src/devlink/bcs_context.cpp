/*
 * Keeps the single process-wide context as a function-local static built on first use;
 * setBenchCarrier writes its bench carrier.
 */
#include "devlink/bcs_context.h"

#include "devlink/bcs_internals.h"

namespace tessaro::devlink {

BcsProcessContext& bcsProcessContext() {
    static BcsProcessContext context;
    return context;
}

void BcsInternals::setBenchCarrier(BenchCarrier* carrier) { bcsProcessContext().benchCarrier = carrier; }

} // namespace tessaro::devlink
