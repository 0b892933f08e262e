/*
 * Fills the restart and Multi485 option objects, and maps a restart family to the device kind that
 * the reset command addresses.
 */
#include "devlink/bcs_options.h"

#include <algorithm>

namespace tessaro {

namespace {

// Device kinds (ENUM_DISPO values) the restart command can reach, by family 1..5.
constexpr std::int32_t kRestartKindByFamily[] = {83 /* ESPANSIONE_I_O */, 71 /* TERMINALE_GRAPH */,
                                                 76 /* SENSORE_LUT */, 66 /* BADGE_READER */, 77 /* Infrarossi */};
// The shortest restart wait in seconds; Inizializza raises any shorter value, so a requested 1
// becomes 3.
constexpr std::int16_t kMinimumRestartWait = 3;

} // namespace

void clsBCSRiavvio::Inizializza(bool new_Enabled, std::int16_t new_Famiglia, std::int16_t new_Indirizzo,
                                std::int16_t new_Tempo) {
    Enabled = new_Enabled;
    Famiglia = new_Famiglia;
    Indirizzo = new_Indirizzo;
    Tempo = std::max(new_Tempo, kMinimumRestartWait);
}

std::int32_t clsBCSRiavvio::Dispositivo(std::int16_t valore_Famiglia) const {
    // Families are 1-based, so family 3 reads index 2 and gives 76; 0, a negative value or 6 and
    // above give 0, and leggi_serial_number then makes no restart attempt.
    if (valore_Famiglia < 1 || valore_Famiglia > static_cast<std::int16_t>(std::size(kRestartKindByFamily))) return 0;
    return kRestartKindByFamily[valore_Famiglia - 1];
}

// Stored as given: nothing is clamped here, unlike Tempo in clsBCSRiavvio.
void clsBCSMulti485::Inizializza(bool new_Enabled, float new_Timeout_Invio1, float new_Timeout_Invio2,
                                 float new_Timeout_Finale) {
    Enabled = new_Enabled;
    Timeout_Invio1 = new_Timeout_Invio1;
    Timeout_Invio2 = new_Timeout_Invio2;
    Timeout_Finale = new_Timeout_Finale;
}

} // namespace tessaro
