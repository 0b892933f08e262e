/*
 * Maps device kinds to names and back through the one kKinds table. A name matches ignoring ASCII
 * case, a single letter is compared with the kind values, and a decimal number must be a kind in
 * the table.
 */
#include "devtest/device_kinds.h"

#include <array>
#include <charconv>

namespace tessaro::devtest {

namespace {

struct KindName {
    ENUM_DISPO kind;
    std::string_view name;
};

constexpr std::array<KindName, 12> kKinds{{
    {BADGE_PROX_T2, "BADGE_PROX_T2"},
    {BADGE_PROX_T1, "BADGE_PROX_T1"},
    {BADGE_READER, "BADGE_READER"},
    {DISPO_CENTRALE, "DISPO_CENTRALE"},
    {TERMINALE_GRAPH, "TERMINALE_GRAPH"},
    {ESPANSIONE_I_O_T1, "ESPANSIONE_I_O_T1"},
    {SENSORE_LUT, "SENSORE_LUT"},
    {Infrarossi, "Infrarossi"},
    {ESPANSIONE_I_O_T2, "ESPANSIONE_I_O_T2"},
    {SENSORE_RADIO, "SENSORE_RADIO"},
    {ESPANSIONE_I_O, "ESPANSIONE_I_O"},
    {TELECOMANDO, "TELECOMANDO"},
}};

// ASCII letters only; any other byte is left unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

} // namespace

// An empty view for a kind missing from the table; parseDeviceKind uses this as its membership
// test.
std::string_view deviceKindName(std::int32_t kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.name;
    return {};
}

std::optional<ENUM_DISPO> parseDeviceKind(std::string_view text) {
    for (const KindName& k : kKinds)
        if (equalsIgnoringCase(text, k.name)) return k.kind;
    // A single character is compared as a character code, never as a number, so "5" is compared
    // with the value 53, not 5.
    if (text.size() == 1) {
        const char letter = upper(text[0]);
        for (const KindName& k : kKinds)
            if (k.kind == letter) return k.kind;
        return std::nullopt;
    }
    // from_chars reads decimal and rejects a '+' sign. The whole text must be consumed, and the
    // value must name a kind in the table.
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || deviceKindName(value).empty()) return std::nullopt;
    return static_cast<ENUM_DISPO>(value);
}

} // namespace tessaro::devtest
