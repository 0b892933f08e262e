#include "paths/fault_texts.h"

#include "paths/name_lookup.h"

namespace ombrino {

namespace {

constexpr std::string_view kHeadingMark = "\xC2\xA7";  // "§" in UTF-8
constexpr std::string_view kCrLf = "\r\n";

// Next line of text from pos, without its line end; pos moves past the line end.
std::string_view nextLine(std::string_view text, std::size_t& pos) {
    const std::size_t lf = text.find('\n', pos);
    std::string_view line = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

} // namespace

const std::string* FaultTexts::Item(std::size_t position) const {
    if (position < 1 || position > sections_.size()) return nullptr;
    return &sections_[position - 1].text;
}

const std::string* FaultTexts::Item(std::string_view heading) const {
    for (const auto& section : sections_)
        if (detail::equalIgnoringCase(section.heading, heading)) return &section.text;
    return nullptr;
}

bool FaultTexts::Add(std::string text, std::string heading) {
    if (Contains(heading)) return false;
    sections_.push_back({std::move(heading), std::move(text)});
    return true;
}

FaultTextsParse parseFaultTexts(std::string_view text) {
    FaultTextsParse result;
    std::string heading;
    std::string body;
    // A section goes in only with both a heading and a text; a clash of
    // headings ends the reading with what was stored before it.
    auto store = [&]() {
        if (heading.empty() || body.empty()) return true;
        if (result.sections.Add(body, heading)) return true;
        result.failed = true;
        result.repeatedHeading = heading;
        return false;
    };
    std::size_t pos = 0;
    // A line end at the very end of the file closes the last line rather than
    // opening an empty one, so the last section does not end in a stray CR LF.
    while (pos < text.size()) {
        const std::string_view line = nextLine(text, pos);
        if (line.starts_with(kHeadingMark)) {
            if (!store()) return result;
            heading = line.substr(kHeadingMark.size());
            body.clear();
        } else {
            if (!body.empty()) body += kCrLf;
            body += line;
        }
    }
    store();
    return result;
}

} // namespace ombrino
