#pragma once
// Events of the image loaders, raised synchronously on the caller's thread.
// clsBCSEvents derives from this, so one sink serves a clsBCS and a FlashImage.

#include <cstdint>
#include <string>

namespace tessaro::image {

class FlashImageEvents {
public:
    virtual ~FlashImageEvents() = default;
    // 10. Progress of reading or converting an image file: Valore_Barra of Valore_Max.
    virtual void AggiornaBarraFileload(std::int32_t& Valore_Max, std::int32_t& Valore_Barra) {
        (void)Valore_Max, (void)Valore_Barra;
    }
    // 11. Address range found in a HEX file ("0x0000F000"), or "0" and "0".
    virtual void AggiornaHexFromTo(const std::string& Valore_From, const std::string& Valore_To) {
        (void)Valore_From, (void)Valore_To;
    }
};

} // namespace tessaro::image
