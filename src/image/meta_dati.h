#pragma once
// clsMetaDati: the descriptive fields of a firmware container.

#include <cstdint>
#include <string>

namespace tessaro::image {

class clsMetaDati {
public:
    std::string metadati;              // the raw metadata block, one char per byte
    std::int32_t CRC16_Metadati = 0;   // CRC of metadati
    std::string estensione;            // extension text written in the header (UTF-8)
    std::uint8_t Versione_metadati = 1;
    std::int32_t Boot_Type = 0;
    std::int32_t Progressive_File = 0;
    std::uint8_t Major = 0;
    std::uint8_t Minor = 0;
    std::uint8_t Revision = 0;
    std::int32_t Build_Hex_Year = 0;
    std::int32_t Build_Hex_Month = 0;
    std::int32_t Build_Hex_Day = 0;
    std::int32_t Build_Hex_Hour = 0;
    std::int32_t Build_Hex_Minute = 0; // holds the seconds of the source file's time
    std::int32_t FROM_Address = 0;
    std::int32_t TO_Address = 0;
    std::int32_t LEN_page = 0;
    std::int32_t Pages = 0;
    std::int32_t LEN_Data = 0;
    std::int32_t CRC16_Data = 0;
    std::string Commento;              // UTF-8

    // Empties metadati and zeroes CRC16_Metadati; the other fields stay.
    void Clear() {
        metadati.clear();
        CRC16_Metadati = 0;
    }
    // Kept for hosts that call it; prints nothing (library code never prints).
    void MetaDatiPrint() const {}
};

} // namespace tessaro::image
