#pragma once
// The fault texts of param_guasti.dat: sections in file order, each a heading
// and a text, addressed by 1-based position or by heading (ignoring case).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ombrino {

class FaultTexts {
public:
    struct Section {
        std::string heading;  // the heading line without its "§"
        std::string text;     // the section's lines joined by CR LF
    };

    // Number of sections.
    std::size_t Count() const { return sections_.size(); }
    // Text of the section at 1-based position, nullptr outside 1..Count().
    const std::string* Item(std::size_t position) const;
    // Text of the section whose heading equals heading ignoring case, or nullptr.
    const std::string* Item(std::string_view heading) const;
    bool Contains(std::string_view heading) const { return Item(heading) != nullptr; }
    // Appends a section; false (and nothing added) when the heading is taken.
    bool Add(std::string text, std::string heading);

    const std::vector<Section>& sections() const { return sections_; }
    auto begin() const { return sections_.begin(); }
    auto end() const { return sections_.end(); }

private:
    std::vector<Section> sections_;
};

// Outcome of reading a fault file's text into sections.
struct FaultTextsParse {
    FaultTexts sections;           // the sections stored, up to a failure
    std::string repeatedHeading;   // the heading that stopped the reading, if any
    bool failed = false;
};

// Cuts text (UTF-8, CR LF or LF line ends) into sections: a line starting with
// "§" opens one, every other line is text of the open section; lines before the
// first heading are ignored; a section is kept only with a heading and a text.
// Reading stops at a heading that repeats a stored one (ignoring case).
FaultTextsParse parseFaultTexts(std::string_view text);

} // namespace ombrino
