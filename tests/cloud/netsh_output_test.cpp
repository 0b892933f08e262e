/*
 * Checks how Leggi_Output_Netsh turns captured netsh, ipconfig and arp text into result lines,
 * each ended by CR LF. The index chooses the command: 1 show, 2 start, 3 stop, 4 networks, 5
 * ipconfig, 6 security, 7 clients read from show, 8 arp. The canned texts come from netsh_stubs.h.
 * splitResultLines and leadingNumber are checked on their own.
 */
#include "cloud/netsh_output.h"

#include "netsh_stubs.h"

#include <gtest/gtest.h>

namespace {

using tessaro::cloud::leadingNumber;
using tessaro::cloud::Leggi_Output_Netsh;
using tessaro::cloud::splitResultLines;
namespace stubs = netsh_stubs;

// One table row: name becomes the test name, index picks the parsing rule, and expected is the
// whole CR LF joined result.
struct ParseCase {
    const char* name;
    std::int16_t index;
    std::string text;
    std::string expected;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseOutput : public ::testing::TestWithParam<ParseCase> {};

// Known show states map to the codes 1, 0 and -1. Any other state is lowercased and keeps its own
// text as its code. An unknown index or empty text gives an empty result.
TEST_P(ParseOutput, GivesTheResultLines) {
    const auto& c = GetParam();
    EXPECT_EQ(Leggi_Output_Netsh(c.index, c.text), c.expected);
}

// The BSSID line has no quotation marks, so it adds nothing as an SSID line
// but its value as a BSSID line; the "Stato rete ospitata" heading has no colon.
INSTANTIATE_TEST_SUITE_P(
    Commands, ParseOutput,
    ::testing::Values(
        ParseCase{"ShowRunning", 1, std::string(stubs::kShowRunning), "TessaroNet\r\navviato\r\n1\r\n02:1a:2b:3c:4d:5e\r\n"},
        ParseCase{"ShowStopped", 1, std::string(stubs::kShowStopped), "TessaroNet\r\nnon avviata\r\n0\r\n"},
        ParseCase{"ShowUnavailable", 1, std::string(stubs::kShowUnavailable), "TessaroNet\r\nnon disponibile\r\n-1\r\n"},
        // Any other state repeats itself, letters unchanged, as its code.
        ParseCase{"ShowOtherState", 1, "Nome SSID : \"X\"\r\n  Stato : In Pausa\r\n", "X\r\nin pausa\r\nIn Pausa\r\n"},
        ParseCase{"ShowUnquotedSsid", 1, "Nome SSID : X\r\n", ""},
        ParseCase{"StartOk", 2, std::string(stubs::kStartOk), "avviata\r\n1\r\n"},
        ParseCase{"StartFailed", 2, std::string(stubs::kStartFailed), "impossibile avviare\r\n-1\r\n"},
        ParseCase{"StartOther", 2, "Rete ospitata in uso.\r\n", "stato indefinito\r\n0\r\n"},
        // Only the first line counts.
        ParseCase{"StartSecondLine", 2, "\r\nLa rete ospitata è stata avviata.\r\n", "stato indefinito\r\n0\r\n"},
        ParseCase{"StopOk", 3, std::string(stubs::kStopOk), "arrestata\r\n1\r\n"},
        ParseCase{"StopOther", 3, "Accesso negato.\r\n", "stato indefinito\r\n0\r\n"},
        ParseCase{"Networks", 4, std::string(stubs::kNetworks), "CasaRossi\r\nUfficio\r\n"},
        ParseCase{"NoNetworks", 4, "Nome interfaccia : Wi-Fi\r\nAttualmente sono visibili 0 reti.\r\n", "nessuna rete visibile\r\n"},
        ParseCase{"Ipconfig", 5, stubs::ipconfigWith("192.168.137.1"), "02:1A:2B:3C:4D:5E\r\n192.168.137.1\r\n255.255.255.0\r\n\r\n"},
        ParseCase{"IpconfigMiniport", 5,
                  "   Descrizione : Microsoft Virtual WiFi Miniport Adapter\r\n   Subnet mask . : 255.255.255.0\r\n\r\n"
                  "   Subnet mask . : 255.0.0.0\r\n",
                  "255.255.255.0\r\n"},
        ParseCase{"IpconfigNoAdapter", 5, std::string(stubs::kIpconfigNoHostedAdapter), ""},
        // "Utilizzo chiave di sicurezza utente" differs in case and is not the key.
        ParseCase{"Security", 6, std::string(stubs::kSecurity), "Segreta123\r\n"},
        ParseCase{"Clients", 7, std::string(stubs::kShowRunning), "a4:cf:12:00:11:22        Autenticato\r\n\r\n"},
        ParseCase{"NoClientLine", 7, std::string(stubs::kShowStopped), ""},
        ParseCase{"Arp", 8, std::string(stubs::kArp), "a4:cf:12:00:11:22\r\n"},
        // A "-" before position 3 cannot start an address.
        ParseCase{"ArpDashTooEarly", 8, "a-b dinamico\r\n", ""},
        ParseCase{"ArpShortLine", 8, "  1.2.3.4  aa-bb dinamico\r\n", "aa:bb dinamico\r\n"},
        ParseCase{"EmptyText", 4, "", ""},
        ParseCase{"IndexOutsideTable", 9, std::string(stubs::kShowRunning), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Removing every CR must not change the result, so plain LF line ends parse the same as CR LF.
TEST(ParseOutputLineEnds, LfReadsAsCrLf) {
    std::string lf(stubs::kShowRunning);
    // After the erase the LF sits at position at. The next search from there therefore finds the
    // following CR LF, not the same one again.
    for (auto at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at)) lf.erase(at, 1);
    EXPECT_EQ(Leggi_Output_Netsh(1, lf), Leggi_Output_Netsh(1, stubs::kShowRunning));
}

// A final CR LF ends the last line rather than starting an empty one. An empty line between two
// others is kept.
TEST(SplitResultLines, CountsLinesNotLineEnds) {
    EXPECT_EQ(splitResultLines(""), std::vector<std::string>{});
    EXPECT_EQ(splitResultLines("a\r\n"), std::vector<std::string>{"a"});
    EXPECT_EQ(splitResultLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
}

// Leading blanks and a plus or minus sign are accepted, and reading stops at the first non-digit.
// Text with no leading digits gives 0.
TEST(LeadingNumber, ReadsLikeVal) {
    const std::pair<const char*, long long> cases[] = {
        {"1", 1}, {"-1", -1}, {" 12abc", 12}, {"+7", 7}, {"avviato", 0}, {"", 0}, {"255", 255}};
    for (const auto& [text, value] : cases) EXPECT_EQ(leadingNumber(text), value) << text;
}

} // namespace
