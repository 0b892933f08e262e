/*
 * Turns the Italian-language text of the network tools into short results: one value per line,
 * each ending in CR LF. Leggi_Output_Netsh splits the output into lines and hands them to the
 * parser for the command index. Each parser picks lines by keyword and takes the text after a
 * colon or inside quotes. splitResultLines and leadingNumber let callers read those results back
 * by line position and as numbers.
 */
#include "cloud/netsh_output.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tessaro::cloud {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Keywords of the Italian-language tool output.
constexpr std::string_view kSsid = "SSID";
// A BSSID line also contains "SSID". It yields no SSID only because it has no quotation marks.
constexpr std::string_view kBssid = "BSSID";
constexpr std::string_view kState = "Stato";
constexpr std::string_view kStateUnavailable = "non disponibile";
constexpr std::string_view kStateNotStarted = "non avviata";
constexpr std::string_view kStateStarted = "avviato";
constexpr std::string_view kStartFailed = "impossibile avviare";
constexpr std::string_view kStarted = "avviata";
constexpr std::string_view kStopped = "arrestata";
constexpr std::string_view kUndefined = "stato indefinito";
constexpr std::string_view kNoNetworks = "nessuna rete visibile";
constexpr std::string_view kHostedAdapters[] = {"Microsoft Hosted Network Virtual Adapter",
                                                "Microsoft Virtual WiFi Miniport Adapter"};
constexpr std::string_view kPhysicalAddress = "Indirizzo fisico";
constexpr std::string_view kIpv4Address = "Indirizzo IPv4";
constexpr std::string_view kPreferred = "(Preferenziale)";
constexpr std::string_view kSubnetMask = "Subnet mask";
constexpr std::string_view kDefaultGateway = "Gateway predefinito";
constexpr std::string_view kUserSecurityKey = "Chiave di sicurezza utente";
constexpr std::string_view kClientCount = "numero di client";
constexpr std::string_view kDynamic = "dinamico";
// Used as the length of the substring cut from an arp row.
constexpr std::size_t kMacTextLength = 17;  // "11-22-33-44-55-66"

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Only spaces and tabs are removed. Line ends have already been cut by textLines.
std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Only A-Z are changed, so accented letters keep their case.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search goes on after the inserted text, so a replacement can never be replaced again.
    // For example, "11-22-33" with "-" → ":" becomes "11:22:33".
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Lines of a tool's output; a final line end does not start another line.
std::vector<std::string_view> textLines(std::string_view text) {
    // For example, "a\r\n\r\nb\r\n" gives "a", "", "b". Blank lines in the middle are kept.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The trimmed text after the first ":" that follows `keyword` on the line, or
// nothing when the keyword is absent or no colon follows it (a heading such
// as "Stato rete ospitata" carries no value).
std::optional<std::string> valueAfter(std::string_view line, std::string_view keyword) {
    const auto at = line.find(keyword);
    if (at == std::string_view::npos) return std::nullopt;
    const auto colon = line.find(':', at + keyword.size());
    if (colon == std::string_view::npos) return std::nullopt;
    // For example, "    Stato   : Avviato" with keyword "Stato" gives "Avviato".
    return trim(line.substr(colon + 1));
}

// The text between the first two quotation marks after `keyword`.
std::optional<std::string> quotedAfter(std::string_view line, std::string_view keyword) {
    const auto at = line.find(keyword);
    if (at == std::string_view::npos) return std::nullopt;
    const auto open = line.find('"', at + keyword.size());
    if (open == std::string_view::npos) return std::nullopt;
    const auto close = line.find('"', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    // For example, 'SSID   : "Rete"' gives "Rete". A missing closing quote gives nothing.
    return std::string(line.substr(open + 1, close - open - 1));
}

class Result {
public:
    void add(std::string_view line) {
        text_ += line;
        text_ += kLineEnd;
    }
    void addIf(const std::optional<std::string>& line) {
        if (line) add(*line);
    }
    bool empty() const { return text_.empty(); }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

std::string stateCode(const std::string& lowered, const std::string& original) {
    if (lowered == kStateUnavailable) return "-1";
    if (lowered == kStateNotStarted) return "0";
    if (lowered == kStateStarted) return "1";
    // The text is returned unchanged, so a number at its start would be read by leadingNumber.
    return original;  // any other state: its number reads as 0
}

void parseShowHostedNetwork(const std::vector<std::string_view>& lines, Result& out) {
    for (auto line : lines) {
        out.addIf(quotedAfter(line, kSsid));
        if (auto state = valueAfter(line, kState)) {
            const std::string lowered = lowerAscii(*state);
            out.add(lowered);
            out.add(stateCode(lowered, *state));
        }
        out.addIf(valueAfter(line, kBssid));
    }
}

void parseOutcome(const std::vector<std::string_view>& lines, bool start, Result& out) {
    // Only the first line decides. It is lowered so the keyword match ignores case.
    const std::string first = lowerAscii(lines.empty() ? std::string_view{} : lines.front());
    // A failure to start is checked before success.
    if (start && contains(first, kStartFailed)) {
        out.add(kStartFailed);
        out.add("-1");
    } else if (contains(first, start ? kStarted : kStopped)) {
        out.add(start ? kStarted : kStopped);
        out.add("1");
    } else {
        out.add(kUndefined);
        out.add("0");
    }
}

void parseShowNetworks(const std::vector<std::string_view>& lines, Result& out) {
    for (auto line : lines) out.addIf(valueAfter(line, kSsid));
    // The fixed text marks the case where no network is listed, so the result is never empty for
    // this command.
    if (out.empty()) out.add(kNoNetworks);
}

void parseIpconfig(const std::vector<std::string_view>& lines, Result& out) {
    // Only the first adapter heading that names either hosted-network adapter is used.
    auto line = std::find_if(lines.begin(), lines.end(), [](std::string_view l) {
        return std::any_of(std::begin(kHostedAdapters), std::end(kHostedAdapters),
                           [l](std::string_view adapter) { return contains(l, adapter); });
    });
    if (line == lines.end()) return;
    for (++line; line != lines.end(); ++line) {
        const std::string trimmed = trim(*line);
        // The adapter's block ends at its first blank line.
        if (trimmed.empty()) break;
        if (auto mac = valueAfter(trimmed, kPhysicalAddress)) out.add(replaceAll(*mac, "-", ":"));
        // The "(Preferenziale)" suffix is removed from the address. A space before it survives,
        // since the value was trimmed first.
        if (auto ip = valueAfter(trimmed, kIpv4Address)) out.add(replaceAll(*ip, kPreferred, ""));
        out.addIf(valueAfter(trimmed, kSubnetMask));
        out.addIf(valueAfter(trimmed, kDefaultGateway));
    }
}

void parseSecurityKey(const std::vector<std::string_view>& lines, Result& out) {
    for (auto line : lines) out.addIf(valueAfter(line, kUserSecurityKey));
}

void parseClients(const std::vector<std::string_view>& lines, Result& out) {
    auto line = std::find_if(lines.begin(), lines.end(),
                             [](std::string_view l) { return contains(lowerAscii(l), kClientCount); });
    if (line == lines.end()) return;
    // Every line after the heading is added trimmed, blank ones included.
    for (++line; line != lines.end(); ++line) out.add(trim(*line));
}

void parseArp(const std::vector<std::string_view>& lines, Result& out) {
    for (auto line : lines) {
        if (!contains(line, kDynamic)) continue;
        const auto dash = line.find('-');
        // The physical address starts two characters before its first "-".
        if (dash == std::string_view::npos || dash < 2) continue;
        out.add(replaceAll(trim(line.substr(dash - 2, kMacTextLength)), "-", ":"));
    }
}

} // namespace

std::string Leggi_Output_Netsh(std::int16_t index, std::string_view text) {
    Result out;
    // Empty output gives "" for every index. An index outside 1..8 also gives "".
    if (text.empty()) return {};
    const auto lines = textLines(text);
    switch (index) {
    case 1: parseShowHostedNetwork(lines, out); break;
    case 2: parseOutcome(lines, true, out); break;
    case 3: parseOutcome(lines, false, out); break;
    case 4: parseShowNetworks(lines, out); break;
    case 5: parseIpconfig(lines, out); break;
    case 6: parseSecurityKey(lines, out); break;
    case 7: parseClients(lines, out); break;
    case 8: parseArp(lines, out); break;
    default: break;
    }
    return out.take();
}

std::vector<std::string> splitResultLines(std::string_view result) {
    std::vector<std::string> lines;
    // A result written by Result ends in CR LF, and that last line end adds no empty line.
    for (auto line : textLines(result)) lines.emplace_back(line);
    return lines;
}

long long leadingNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return 0;
    text.remove_prefix(first);
    // from_chars does not accept a leading '+', so it is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // "12abc" gives 12, and "-1" gives -1. Text with no leading digits, or a number too large for
    // long long, gives 0.
    return error == std::errc{} ? value : 0;
}

} // namespace tessaro::cloud
