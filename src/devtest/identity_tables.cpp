/*
 * Maps a device's identity pair (MSB, LSB) to a model name and to per-sensor slot indices by
 * linear lookup in constant tables. The model table serves DecodificaLsbMsb and the position table
 * serves DecodificaLsbMsb_IndiceSensore. The correction table holds only pairs whose correction
 * slots differ, and DecodificaLsbMsb_IndiceCorrezione falls back to the position table for the
 * rest. Every lookup goes through findPair, so the first row matching both bytes wins and row
 * order carries no other meaning.
 */
#include "devtest/identity_tables.h"

#include <array>
#include <cstdio>
#include <span>
#include <string_view>

namespace tessaro::devtest {

namespace {

// One model row; a name can appear on two pairs, the second with vertical set, for which
// DecodificaLsbMsb appends kVerticalSuffix.
struct Model {
    std::uint8_t msb;
    std::uint8_t lsb;
    std::string_view name;
    bool vertical;
};

constexpr std::string_view kVerticalSuffix = " VERT.";

constexpr Model kModels[] = {
    {0x20, 0x00, "MOD-04", false}, {0x20, 0x01, "MOD-05", false},

    {0x21, 0x30, "MOD-03", false}, {0x21, 0x31, "MOD-01", false}, {0x21, 0x32, "MOD-02", false},
    {0x21, 0x33, "MOD-15", false}, {0x21, 0x34, "MOD-16", false}, {0x21, 0x41, "MOD-18", false},
    {0x21, 0x42, "MOD-19", false}, {0x21, 0x44, "MOD-17", false}, {0x21, 0x50, "MOD-20", false},
    {0x21, 0x51, "MOD-21", false}, {0x21, 0x52, "MOD-22", false}, {0x21, 0x53, "MOD-23", false},
    {0x21, 0x97, "MOD-24", false},

    {0x22, 0x30, "MOD-25", false}, {0x22, 0x31, "MOD-25", true},  {0x22, 0x32, "MOD-26", false},
    {0x22, 0x33, "MOD-26", true},  {0x22, 0x40, "MOD-27", false}, {0x22, 0x41, "MOD-27", true},
    {0x22, 0x50, "MOD-28", false}, {0x22, 0x51, "MOD-28", true},  {0x22, 0x52, "MOD-29", false},
    {0x22, 0x53, "MOD-29", true},  {0x22, 0x60, "MOD-30", false}, {0x22, 0x61, "MOD-30", true},
    {0x22, 0x62, "MOD-31", false}, {0x22, 0x63, "MOD-31", true},  {0x22, 0x98, "MOD-33", false},
    {0x22, 0x99, "MOD-32", false},

    {0x23, 0x41, "MOD-35", false}, {0x23, 0x42, "MOD-36", false}, {0x23, 0x44, "MOD-34", false},
    {0x23, 0x50, "MOD-37", false}, {0x23, 0x51, "MOD-38", false}, {0x23, 0x52, "MOD-39", false},
    {0x23, 0x53, "MOD-40", false},

    {0x24, 0x62, "MOD-41", false}, {0x24, 0x63, "MOD-41", true},  {0x24, 0x98, "MOD-42", false},

    {0x25, 0x00, "MOD-06", false}, {0x25, 0x01, "MOD-07", false}, {0x25, 0x02, "MOD-08", false},
    {0x25, 0x03, "MOD-09", false}, {0x25, 0x04, "MOD-10", false}, {0x25, 0x05, "MOD-11", false},
    {0x25, 0x06, "MOD-12", false}, {0x25, 0x98, "MOD-13", false}, {0x25, 0x99, "MOD-14", false},
};

// Positions of light, humidity and temperature (-1 = no such sensor).
struct SensorSlots {
    std::uint8_t msb;
    std::uint8_t lsb;
    std::array<std::int16_t, 3> slot;  // indexed by P_S_LUMEN, P_S_HUMI, P_S_TEMP
};

// A pair absent here reaches slotOf as null, so every sensor kind gives -1.
constexpr SensorSlots kSensorPositions[] = {
    {0x25, 0x00, {-1, -1, 0}}, {0x25, 0x01, {-1, 1, 2}},  {0x25, 0x02, {0, 1, 2}},   {0x25, 0x03, {2, -1, -1}},
    {0x25, 0x04, {-1, -1, 0}}, {0x25, 0x05, {-1, 1, 0}},  {0x25, 0x99, {-1, 1, 0}},  {0x25, 0x06, {4, -1, -1}},
    {0x25, 0x98, {4, -1, -1}}, {0x21, 0x97, {-1, 1, 0}},

    {0x22, 0x30, {-1, -1, 0}}, {0x22, 0x31, {-1, -1, 0}}, {0x22, 0x50, {-1, -1, 0}}, {0x22, 0x51, {-1, -1, 0}},

    {0x22, 0x32, {-1, 1, 0}},  {0x22, 0x33, {-1, 1, 0}},  {0x22, 0x40, {-1, 1, 0}},  {0x22, 0x41, {-1, 1, 0}},
    {0x22, 0x52, {-1, 1, 0}},  {0x22, 0x53, {-1, 1, 0}},  {0x22, 0x60, {-1, 1, 0}},  {0x22, 0x61, {-1, 1, 0}},
    {0x22, 0x62, {-1, 1, 0}},  {0x22, 0x63, {-1, 1, 0}},  {0x22, 0x98, {-1, 1, 0}},  {0x22, 0x99, {-1, 1, 0}},

    {0x24, 0x62, {-1, 1, 0}},  {0x24, 0x63, {-1, 1, 0}},  {0x24, 0x98, {-1, 1, 0}},
};

// Correction slots that differ from the sensor positions.
constexpr SensorSlots kCorrectionSlots[] = {
    {0x25, 0x00, {-1, -1, 0}},
    {0x25, 0x01, {-1, -1, 0}},
    {0x25, 0x02, {1, -1, 0}},
    {0x25, 0x03, {1, -1, -1}},
};

// Scans rows in order comparing both bytes; the pointer refers into a static table, or is null
// when nothing matches.
template <typename Row>
const Row* findPair(std::span<const Row> rows, std::int32_t msb, std::int32_t lsb) {
    for (const Row& row : rows)
        if (row.msb == msb && row.lsb == lsb) return &row;
    return nullptr;
}

std::int16_t slotOf(const SensorSlots* row, std::int32_t sensor) {
    // P_S_NONP and any value outside 0..2 are turned away before indexing, so no Tipo_Sensore can
    // read outside slot.
    if (row == nullptr || sensor < P_S_LUMEN || sensor > P_S_TEMP) return -1;
    return row->slot[static_cast<std::size_t>(sensor)];
}

} // namespace

// verticale is only ever set to true, never reset, so a caller reusing one flag must clear it.
// Example: (0x22, 0x31) gives "MOD-25 VERT." and sets it; (0x22, 0x30) gives "MOD-25" and leaves
// it.
std::string DecodificaLsbMsb(std::int32_t Msb, std::int32_t Lsb, bool& verticale) {
    if (const Model* m = findPair<Model>(kModels, Msb, Lsb)) {
        if (!m->vertical) return std::string(m->name);
        verticale = true;
        return std::string(m->name) + std::string(kVerticalSuffix);
    }
    char text[64];
    // Example: the unknown pair (0x30, 0x05) gives "MSB 0x30, LSB 0x05".
    std::snprintf(text, sizeof text, "MSB 0x%02X, LSB 0x%02X", static_cast<unsigned>(Msb), static_cast<unsigned>(Lsb));
    return text;
}

std::string DecodificaLsbMsb(std::int32_t Msb, std::int32_t Lsb) {
    bool verticale = false;
    return DecodificaLsbMsb(Msb, Lsb, verticale);
}

std::int16_t DecodificaLsbMsb_IndiceSensore(std::int32_t Msb, std::int32_t Lsb, std::int32_t Tipo_Sensore) {
    return slotOf(findPair<SensorSlots>(kSensorPositions, Msb, Lsb), Tipo_Sensore);
}

std::int16_t DecodificaLsbMsb_IndiceCorrezione(std::int32_t Msb, std::int32_t Lsb, std::int32_t Tipo_Sensore) {
    // Example: for (0x25, 0x02) light sits at position 0 but its correction slot is 1, and
    // humidity at position 1 has no correction slot; (0x22, 0x32), not in this table, returns its
    // positions unchanged.
    if (const SensorSlots* row = findPair<SensorSlots>(kCorrectionSlots, Msb, Lsb)) return slotOf(row, Tipo_Sensore);
    return DecodificaLsbMsb_IndiceSensore(Msb, Lsb, Tipo_Sensore);
}

} // namespace tessaro::devtest
