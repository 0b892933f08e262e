#pragma once
// The events of clsBCS, delivered synchronously on the caller's thread to one
// sink per object. A host derives from clsBCSEvents and overrides what it
// needs; every event does nothing by default. A handler runs to completion
// before the operation goes on, and what it writes into a by-reference
// argument is read back by the raiser.

#include "image/flash_image_events.h"

#include <cstdint>
#include <string>

namespace tessaro {

// Events 10 (AggiornaBarraFileload) and 11 (AggiornaHexFromTo) come from the
// image loaders' interface, so the image members of clsBCS raise them here.
class clsBCSEvents : public image::FlashImageEvents {
public:
    ~clsBCSEvents() override = default;

    // 1. Look up a board model code in the host's database: set Testo_Scheda
    //    to its name and both Scheda_Presente and resul to True when found.
    virtual void DatabaseIntTipoScheda(const std::string& Numero_Modello, std::string& Testo_Scheda,
                                       bool& Scheda_Presente, bool& resul) {
        (void)Numero_Modello, (void)Testo_Scheda, (void)Scheda_Presente, (void)resul;
    }
    // 2. Pass (stato True) or fail log line of a link or bootloader step.
    virtual void CollaudoLogStatoAdd(bool stato, const std::string& testo) { (void)stato, (void)testo; }
    // 3. Information log line.
    virtual void CollaudoLogInfoAdd(const std::string& testo) { (void)testo; }
    // 4. Short status text for a label; "" clears it.
    virtual void CollaudoLabel(const std::string& testo) { (void)testo; }
    // 5. Declared for hosts; never raised by the library.
    virtual void CollaudoFaseGet(std::string& testo_precedente) { (void)testo_precedente; }
    // 6. Declared for hosts; never raised by the library.
    virtual void CollaudoFaseSet(const std::string& testo) { (void)testo; }
    // 7. Progress text of download, verify and page preview.
    virtual void BCSAvanzamento(const std::string& testo) { (void)testo; }
    // 8. The serial number just read (20 characters, or 20 "#" when not decoded).
    virtual void BCSSerialNumber(const std::string& SerialNumber) { (void)SerialNumber; }
    // 9. Download progress: Valore_Barra of Valore_Max.
    virtual void AggiornaBarraDownload(std::int32_t& Valore_Max, std::int32_t& Valore_Barra) {
        (void)Valore_Max, (void)Valore_Barra;
    }
    // 12. Technical log line.
    virtual void AggiornaLog(const std::string& testo) { (void)testo; }
};

} // namespace tessaro
