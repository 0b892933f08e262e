/*
 * Checks the lookups that turn an identity byte pair into a model name and into sensor indexes.
 * DecodificaLsbMsb is compared against every known pair, including whether it flags a vertical
 * variant. It is also compared against unknown pairs, which come back as the two bytes in hex. The
 * two index lookups share one helper that asks for each sensor kind of a pair and expects -1 where
 * a kind is absent or is not a sensor.
 */
#include "devtest/identity_tables.h"

#include <gtest/gtest.h>

namespace dt = tessaro::devtest;

namespace {

struct ModelRow {
    int msb;
    int lsb;
    const char* name;
};

// Every known pair, vertical variants with their suffix.
constexpr ModelRow kModels[] = {
    {0x20, 0x00, "MOD-04"}, {0x20, 0x01, "MOD-05"},
    {0x21, 0x30, "MOD-03"}, {0x21, 0x31, "MOD-01"}, {0x21, 0x32, "MOD-02"}, {0x21, 0x33, "MOD-15"},
    {0x21, 0x34, "MOD-16"}, {0x21, 0x41, "MOD-18"}, {0x21, 0x42, "MOD-19"}, {0x21, 0x44, "MOD-17"},
    {0x21, 0x50, "MOD-20"}, {0x21, 0x51, "MOD-21"}, {0x21, 0x52, "MOD-22"}, {0x21, 0x53, "MOD-23"},
    {0x21, 0x97, "MOD-24"},
    {0x22, 0x30, "MOD-25"}, {0x22, 0x31, "MOD-25 VERT."}, {0x22, 0x32, "MOD-26"}, {0x22, 0x33, "MOD-26 VERT."},
    {0x22, 0x40, "MOD-27"}, {0x22, 0x41, "MOD-27 VERT."}, {0x22, 0x50, "MOD-28"}, {0x22, 0x51, "MOD-28 VERT."},
    {0x22, 0x52, "MOD-29"}, {0x22, 0x53, "MOD-29 VERT."}, {0x22, 0x60, "MOD-30"}, {0x22, 0x61, "MOD-30 VERT."},
    {0x22, 0x62, "MOD-31"}, {0x22, 0x63, "MOD-31 VERT."}, {0x22, 0x98, "MOD-33"}, {0x22, 0x99, "MOD-32"},
    {0x23, 0x41, "MOD-35"}, {0x23, 0x42, "MOD-36"}, {0x23, 0x44, "MOD-34"}, {0x23, 0x50, "MOD-37"},
    {0x23, 0x51, "MOD-38"}, {0x23, 0x52, "MOD-39"}, {0x23, 0x53, "MOD-40"},
    {0x24, 0x62, "MOD-41"}, {0x24, 0x63, "MOD-41 VERT."}, {0x24, 0x98, "MOD-42"},
    {0x25, 0x00, "MOD-06"}, {0x25, 0x01, "MOD-07"}, {0x25, 0x02, "MOD-08"}, {0x25, 0x03, "MOD-09"},
    {0x25, 0x04, "MOD-10"}, {0x25, 0x05, "MOD-11"}, {0x25, 0x06, "MOD-12"}, {0x25, 0x98, "MOD-13"},
    {0x25, 0x99, "MOD-14"},
};

TEST(IdentityTables, ModelNames) {
    for (const ModelRow& row : kModels) {
        // verticale starts false for each row, so it must end true exactly for names ending in "
        // VERT.", such as the pair 0x22, 0x31.
        bool verticale = false;
        EXPECT_EQ(dt::DecodificaLsbMsb(row.msb, row.lsb, verticale), row.name) << row.msb << "," << row.lsb;
        EXPECT_EQ(verticale, std::string(row.name).ends_with(" VERT.")) << row.name;
    }
}

TEST(IdentityTables, UnknownPairNamesTheBytesAndLeavesVerticalAlone) {
    // Starts true to show that an unknown pair leaves the flag untouched; the name is built from
    // the two bytes in two upper-case digits each.
    bool verticale = true;
    EXPECT_EQ(dt::DecodificaLsbMsb(0x26, 0x0A, verticale), "MSB 0x26, LSB 0x0A");
    EXPECT_TRUE(verticale);
    // The flag argument can be left out.
    EXPECT_EQ(dt::DecodificaLsbMsb(0x22, 0x34), "MSB 0x22, LSB 0x34");
    EXPECT_EQ(dt::DecodificaLsbMsb(0x00, 0xFF), "MSB 0x00, LSB 0xFF");
}

struct SlotRow {
    int msb;
    int lsb;
    // The index of each sensor kind for the pair, or -1 where the pair has none.
    int light, humidity, temperature;
};

// Sensor indexes per pair; the last four rows are pairs with no sensor of any kind.
constexpr SlotRow kSensorPositions[] = {
    {0x25, 0x00, -1, -1, 0}, {0x25, 0x01, -1, 1, 2}, {0x25, 0x02, 0, 1, 2}, {0x25, 0x03, 2, -1, -1},
    {0x25, 0x04, -1, -1, 0}, {0x25, 0x05, -1, 1, 0}, {0x25, 0x99, -1, 1, 0}, {0x25, 0x06, 4, -1, -1},
    {0x25, 0x98, 4, -1, -1}, {0x21, 0x97, -1, 1, 0},
    {0x22, 0x30, -1, -1, 0}, {0x22, 0x31, -1, -1, 0}, {0x22, 0x50, -1, -1, 0}, {0x22, 0x51, -1, -1, 0},
    {0x22, 0x32, -1, 1, 0}, {0x22, 0x33, -1, 1, 0}, {0x22, 0x40, -1, 1, 0}, {0x22, 0x41, -1, 1, 0},
    {0x22, 0x52, -1, 1, 0}, {0x22, 0x53, -1, 1, 0}, {0x22, 0x60, -1, 1, 0}, {0x22, 0x61, -1, 1, 0},
    {0x22, 0x62, -1, 1, 0}, {0x22, 0x63, -1, 1, 0}, {0x22, 0x98, -1, 1, 0}, {0x22, 0x99, -1, 1, 0},
    {0x24, 0x62, -1, 1, 0}, {0x24, 0x63, -1, 1, 0}, {0x24, 0x98, -1, 1, 0},
    // Pairs without sensors.
    {0x20, 0x00, -1, -1, -1}, {0x21, 0x30, -1, -1, -1}, {0x23, 0x41, -1, -1, -1}, {0x26, 0x00, -1, -1, -1},
};

// Only the first four rows differ from the sensor positions. For example, 0x25, 0x01 has humidity
// 1 and temperature 2 there, but no humidity and temperature 0 here; the other rows repeat rows of
// kSensorPositions.
constexpr SlotRow kCorrectionSlots[] = {
    {0x25, 0x00, -1, -1, 0}, {0x25, 0x01, -1, -1, 0}, {0x25, 0x02, 1, -1, 0}, {0x25, 0x03, 1, -1, -1},
    // Every other pair follows the sensor positions.
    {0x25, 0x04, -1, -1, 0}, {0x25, 0x06, 4, -1, -1}, {0x22, 0x32, -1, 1, 0}, {0x21, 0x30, -1, -1, -1},
};

using Lookup = std::int16_t (*)(std::int32_t, std::int32_t, std::int32_t);

void expectSlots(Lookup lookup, const SlotRow& row) {
    // Shows the pair in hex when a check fails, since all rows run in one loop.
    SCOPED_TRACE(::testing::Message() << std::hex << row.msb << "," << row.lsb);
    EXPECT_EQ(lookup(row.msb, row.lsb, tessaro::P_S_LUMEN), row.light);
    EXPECT_EQ(lookup(row.msb, row.lsb, tessaro::P_S_HUMI), row.humidity);
    EXPECT_EQ(lookup(row.msb, row.lsb, tessaro::P_S_TEMP), row.temperature);
    // P_S_NONP and the value 7 must both give -1 for every pair.
    EXPECT_EQ(lookup(row.msb, row.lsb, tessaro::P_S_NONP), -1);
    EXPECT_EQ(lookup(row.msb, row.lsb, 7), -1);  // not a sensor kind
}

TEST(IdentityTables, SensorPositions) {
    for (const SlotRow& row : kSensorPositions) expectSlots(dt::DecodificaLsbMsb_IndiceSensore, row);
}

TEST(IdentityTables, CorrectionSlots) {
    for (const SlotRow& row : kCorrectionSlots) expectSlots(dt::DecodificaLsbMsb_IndiceCorrezione, row);
}

} // namespace
