/*
 * Renders a JsonValue tree as JSON-like text, either indented or on one line. formatJsonTree
 * creates a Formatter, whose write recurses through dictionaries and collections and appends
 * everything to the one shared out string. Every container member first goes through separate,
 * which puts a comma before each member but the first and, when indenting, starts a new line at
 * the member's level. close then puts the bracket back at the container's level, and scalars are
 * written inline, with text escaped by jsonEscape between quotes.
 */
#include "support/json_format.h"

#include "support/json_number.h"

#include <cstdio>

namespace tessaro {

namespace {

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    out += jsonEscape(text);
    out += '"';
}

std::string doubleText(double value) {
    std::string text = formatJsonDouble(value);
    // formatJsonDouble gives "12" for 12.0, so ".0" is appended to keep it apart from an int32;
    // "1e+20" already holds "e" and stays as it is.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";   // "n": inf, nan
    return text;
}

class Formatter {
public:
    // A negative width counts as 0 and so gives the single-line form.
    explicit Formatter(int indentWidth) : indentWidth_(indentWidth < 0 ? 0 : indentWidth) {}

    void write(const JsonValue& value, int level) {
        switch (value.kind()) {
        case JsonKind::Empty: out += "(empty)"; break;
        case JsonKind::Null: out += "null"; break;
        case JsonKind::Bool: out += value.boolean() ? "true" : "false"; break;
        case JsonKind::Int32: out += std::to_string(value.int32()); break;
        case JsonKind::Double: out += doubleText(value.number()); break;
        case JsonKind::Text: appendQuoted(out, value.text()); break;
        case JsonKind::Dictionary: {
            const JsonDictionary& d = value.dictionary();
            // Empty containers print as {} or [] even when indenting, with no line break inside.
            if (d.empty()) {
                out += "{}";
                break;
            }
            out += '{';
            bool first = true;
            for (const auto& [key, member] : d) {
                // Members sit one level below their container; with width 2 at level 0, each
                // member line starts with 2 blanks.
                separate(first, level + 1);
                appendQuoted(out, key);
                out += ": ";
                write(member, level + 1);
            }
            close(level, '}');
            break;
        }
        case JsonKind::Collection: {
            const JsonCollection& c = value.collection();
            if (c.empty()) {
                out += "[]";
                break;
            }
            out += '[';
            bool first = true;
            for (const JsonValue& element : c) {
                separate(first, level + 1);
                write(element, level + 1);
            }
            close(level, ']');
            break;
        }
        }
    }

    std::string out;

private:
    void newline(int level) {
        out += '\n';
        // Only called when indentWidth_ is not 0; level 3 at width 2 gives 6 blanks.
        out.append(static_cast<std::size_t>(level * indentWidth_), ' ');
    }

    void separate(bool& first, int level) {
        // The one-line form needs a blank after the comma because no line break follows; the
        // indented form ends the line at the comma instead.
        if (!first) out += indentWidth_ ? "," : ", ";
        first = false;
        if (indentWidth_) newline(level);
    }

    void close(int level, char bracket) {
        if (indentWidth_) newline(level);
        out += bracket;
    }

    int indentWidth_;
};

} // namespace

std::string formatJsonTree(const JsonValue& value, int indentWidth) {
    Formatter f(indentWidth);
    f.write(value, 0);
    return f.out;
}

std::string jsonEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace tessaro
