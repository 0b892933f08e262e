// Leggi_Guasti: the sectioned fault-text file.

#include "paths/percorsi.h"

#include "paths/name_lookup.h"
#include "paths/parameter_text.h"

namespace ombrino {

namespace {
constexpr std::string_view kRepeatedHeading = "Sezione ripetuta in param_guasti.dat: ";
constexpr std::string_view kCrLf = "\r\n";
} // namespace

std::string clsPercorsi::Leggi_Guasti() {
    // A missing file or empty text returns "" and leaves m_param_guasti as it was.
    if (!detail::fileExists(m_percorso_guasti)) return {};
    const std::string text = detail::readParameterFile(m_percorso_guasti);
    if (text.empty()) return {};
    FaultTextsParse parsed = parseFaultTexts(text);
    // Sections read before a repeated heading are still installed, so a failure leaves
    // m_param_guasti holding a partial set.
    m_param_guasti = std::make_shared<const FaultTexts>(std::move(parsed.sections));
    if (!parsed.failed) return {};
    // The message is this prefix, the repeated heading, CR LF, then the file's path.
    std::string failure(kRepeatedHeading);
    failure.append(parsed.repeatedHeading).append(kCrLf).append(m_percorso_guasti);
    return failure;
}

} // namespace ombrino
