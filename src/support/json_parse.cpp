/*
 * Reads lenient JSON into a JsonValue tree with a recursive-descent Parser that keeps one byte
 * position, pos_, shared by every step. parseDocument accepts only an object or an array at the
 * top level. parseValue picks a reader from the first character after blanks, and parseObject and
 * parseArray loop member by member, stopping at the first error once it is written as a line into
 * the thread-local error text. The aborted_ flag lets a depth error or a no-progress error unwind
 * every enclosing container without further reading. Error positions count UTF-8 code points, not
 * bytes.
 */
#include "support/json_parse.h"

#include "support/json_number.h"
#include "support/string_builder.h"
#include "support/text_encoding.h"

#include <algorithm>
#include <cstdint>

namespace tessaro {

namespace {

// One error text per thread, so JsonParseErrors shows this thread's last JsonParse; the next parse
// on the same thread replaces its content.
thread_local std::string t_errors;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kNumberChars = "+-0123456789.eE";
// Number of characters quoted after an array failure, an unreadable value or a bad array start.
constexpr std::size_t kArrayExcerptChars = 20;
// Lines quoting "the rest of the text" quote it whole only while the error text is
// below this size; after that they quote 20 chars, so that a long document full of
// faults cannot make the error text grow with the square of its length.
constexpr std::size_t kFullRestBudget = 1 << 20;
constexpr char32_t kReplacementChar = 0xFFFD;

// UTF-8 continuation bytes have the form 10xxxxxx; skipping them lets counting and stepping treat
// a multibyte character as one.
bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct ValueResult {
    JsonValue value;
    JsonNumberFailure failure = JsonNumberFailure::None;
};

std::string_view failureDescription(JsonNumberFailure failure) {
    return failure == JsonNumberFailure::Overflow ? kJsonOverflow : kJsonTypeMismatch;
}

class Parser {
public:
    Parser(std::string_view text, std::string& errors) : text_(text), errors_(errors) {}

    JsonValue parseDocument() {
        constexpr std::string_view bom = "\xEF\xBB\xBF";
        // The byte-order mark is skipped for reading, but charPosition counts from byte 0, so
        // error positions still count it as one character.
        if (text_.starts_with(bom)) pos_ = bom.size();
        skipBlanks();
        if (at('{')) return JsonValue(parseObject(1));
        if (at('[')) return JsonValue(parseArray(1));
        // Assignment, not append: the error text is then exactly "Invalid JSON".
        errors_ = "Invalid JSON";
        return {};
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

    // 1-based character (code point) position of a byte offset. Error positions
    // mostly grow during a parse, so counting resumes from the last answer.
    std::size_t charPosition(std::size_t byte) {
        // A byte before the cached one restarts the count from the beginning; asking for byte 10
        // after byte 40 recounts bytes 0 to 9.
        if (byte < countedBytes_) countedBytes_ = countedChars_ = 0;
        for (; countedBytes_ < byte && countedBytes_ < text_.size(); ++countedBytes_)
            if (!isUtf8Continuation(text_[countedBytes_])) ++countedChars_;
        return countedChars_ + 1;
    }

    // At most maxChars characters of the text from byte offset `from`.
    std::string_view excerpt(std::size_t from, std::size_t maxChars) const {
        std::size_t end = from;
        // Each step takes a lead byte plus its continuation bytes, so a character is never cut;
        // maxChars 0 gives an empty view.
        for (std::size_t chars = 0; end < text_.size(); ++chars) {
            if (chars == maxChars) break;
            ++end;
            while (end < text_.size() && isUtf8Continuation(text_[end])) ++end;
        }
        return text_.substr(from, end - from);
    }

    std::string_view restOfText(std::size_t from) const {
        if (errors_.size() < kFullRestBudget) return text_.substr(from);
        return excerpt(from, kArrayExcerptChars);
    }

    void addLine(std::string_view what, std::string_view detail) {
        errors_ += what;
        errors_ += detail;
        errors_ += kCrLf;
    }

    void addPositionLine(std::string_view what, std::string_view detail) {
        // Lines read "<what> at position <n> : <detail>" followed by CR LF.
        addLine(std::string(what) + " at position " + std::to_string(charPosition(pos_)) + " : ", detail);
    }

    // Blanks, "(" and ")" and comments. Inside a comment only its own end counts,
    // so comment text may hold "/" and "*" (a path, a product of two numbers).
    void skipBlanks() {
        // markerPending records a "/" or "*" seen outside a comment; any two in a row open a
        // comment, a block comment only when the second is "*". Only a line end clears the marker,
        // so a lone "/" or "*" is skipped like a blank. Inside a block comment the same flag
        // tracks a "*" just before the closing "/".
        bool inComment = false, inBlockComment = false, markerPending = false;
        for (; pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (inBlockComment) {
                if (c == '/' && markerPending) inComment = inBlockComment = false;
                markerPending = c == '*';
                continue;
            }
            if (inComment) {
                if (c == '\r' || c == '\n') inComment = false;
                continue;
            }
            switch (c) {
            case '\r':
            case '\n': markerPending = false; break;
            case '\t':
            case ' ':
            case '(':
            case ')': break;
            case '/':
            case '*':
                if (markerPending) {
                    inComment = true;
                    inBlockComment = c == '*';
                    markerPending = false;
                } else {
                    markerPending = true;
                }
                break;
            // Any other character starts a token, and pos_ is left on it.
            default: return;
            }
        }
    }

    ValueResult parseValue(int depth) {
        skipBlanks();
        // At the end of the text this yields an empty value without a failure; the calling
        // container then sees that pos_ did not move.
        if (atEnd()) return parseNumber();
        switch (text_[pos_]) {
        case '{': return {JsonValue(parseObject(depth))};
        case '[': return {JsonValue(parseArray(depth))};
        case '"':
        // Both quote kinds open a string; parseString ends it only at the same kind.
        case '\'': return {JsonValue(parseString())};
        case 't':
        case 'f': return {parseBoolean()};
        case 'n': return {parseNull()};
        // A character outside the number set makes an empty run, which converts as a type
        // mismatch.
        default: return parseNumber();
        }
    }

    // Ends the parse at a container that cannot go deeper; false when it may be read.
    bool withinDepth(int depth) {
        // Top-level containers are depth 1, so 512 nested levels are read and a container at level
        // 513 ends the parse.
        if (depth <= kJsonMaxDepth) return true;
        addLine("Nesting deeper than " + std::to_string(kJsonMaxDepth) + " levels at position " +
                    std::to_string(charPosition(pos_)),
                "");
        aborted_ = true;
        return false;
    }

    // A value that left the position where it was would be read again and again:
    // end the parse there.
    void stuck() {
        addPositionLine("Invalid value", excerpt(pos_, kArrayExcerptChars));
        aborted_ = true;
    }

    // Steps past the closing bracket (true) or past an optional comma before the next member.
    bool closesContainer(char closer) {
        // A comma is optional and at most one is taken per member, so "[1 2]" holds two items,
        // "[1,]" closes normally, and in "[1,,2]" the second comma is read as a value and fails.
        skipBlanks();
        if (at(closer)) {
            ++pos_;
            return true;
        }
        if (at(',')) {
            ++pos_;
            skipBlanks();
        }
        return false;
    }

    std::shared_ptr<JsonDictionary> parseObject(int depth) {
        auto dictionary = std::make_shared<JsonDictionary>();
        skipBlanks();
        if (!at('{')) {
            addPositionLine("Invalid Object", restOfText(pos_));
            return dictionary;
        }
        // A container that is too deep is returned empty with its "{" not consumed; aborted_ then
        // stops every enclosing loop.
        if (!withinDepth(depth)) return dictionary;
        ++pos_;
        while (!aborted_) {
            if (closesContainer('}')) break;
            const std::size_t start = pos_;
            std::string key = parseKey();
            ValueResult r = parseValue(depth + 1);
            // A number failure ends the object with the line "<description>: <key>", and that
            // member is not added.
            if (r.failure != JsonNumberFailure::None) {
                addLine(std::string(failureDescription(r.failure)) + ": ", key);
                break;
            }
            if (aborted_) {
                // A value that was partly read before the abort is still kept, so the tree built
                // up to the error is returned; a duplicate key is simply dropped here.
                if (pos_ != start) (void)dictionary->add(std::move(key), std::move(r.value));
                break;
            }
            if (pos_ == start) {
                stuck();
                break;
            }
            // A duplicate key ends the object, and the first value under that key stays.
            if (!dictionary->add(key, std::move(r.value))) {
                addLine(std::string(kJsonDuplicateKey) + ": ", key);
                break;
            }
        }
        return dictionary;
    }

    std::shared_ptr<JsonCollection> parseArray(int depth) {
        auto collection = std::make_shared<JsonCollection>();
        skipBlanks();
        if (!at('[')) {
            addPositionLine("Invalid Array", excerpt(pos_, kArrayExcerptChars));
            return collection;
        }
        if (!withinDepth(depth)) return collection;
        ++pos_;
        while (!aborted_) {
            if (closesContainer(']')) break;
            const std::size_t start = pos_;
            ValueResult r = parseValue(depth + 1);
            if (r.failure != JsonNumberFailure::None) {
                // With no key to name, the line quotes the 20 characters after the failed number
                // run.
                addLine(std::string(failureDescription(r.failure)) + ": ", excerpt(pos_, kArrayExcerptChars));
                break;
            }
            if (aborted_) {
                if (pos_ != start) collection->add(std::move(r.value));
                break;
            }
            if (pos_ == start) {
                stuck();
                break;
            }
            collection->add(std::move(r.value));
        }
        return collection;
    }

    // Up to the first ":" outside quotes. Quotes only group; blanks are dropped
    // everywhere, and a backslash is an ordinary char.
    std::string parseKey() {
        skipBlanks();
        std::string key;
        bool inDouble = false, inSingle = false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '"' || c == '\'') {
                // Quote characters never enter the key. When a quote closes its own kind, the next
                // character after blanks must be ":". Otherwise an "Invalid Key" line is added and
                // the object reads a value from that point. For example, "a b": gives the key
                // "ab".
                bool& inQuotes = c == '"' ? inDouble : inSingle;
                inQuotes = !inQuotes;
                ++pos_;
                if (!inQuotes) {
                    skipBlanks();
                    if (!at(':')) {
                        addPositionLine("Invalid Key", key);
                        return key;
                    }
                }
                continue;
            }
            ++pos_;
            // The ":" is consumed; a key that runs to the end of the text is whatever was
            // collected.
            if (c == ':' && !inDouble && !inSingle) break;
            if (c != '\r' && c != '\n' && c != '\t' && c != ' ') key += c;
        }
        return key;
    }

    std::string parseString() {
        skipBlanks();
        // Called with pos_ on the opening quote; the other quote kind is plain text inside the
        // string.
        const char quote = text_[pos_++];
        // builder_ is reused from string to string, so it is cleared first.
        builder_.Remove(0, builder_.Length());
        std::string pending;        // decoded \u escapes not yet flushed into the builder
        char16_t highSurrogate = 0; // waiting for its low half
        auto flushHigh = [&] {
            if (highSurrogate) appendUtf8(pending, kReplacementChar);
            highSurrogate = 0;
        };
        auto flush = [&] {
            flushHigh();
            builder_.Append(pending);
            pending.clear();
        };
        while (pos_ < text_.size()) {
            const std::size_t runEnd = text_.find_first_of(std::string_view(quote == '"' ? "\"\\" : "'\\"), pos_);
            const std::size_t stop = runEnd == std::string_view::npos ? text_.size() : runEnd;
            if (stop > pos_) {
                flush();
                builder_.Append(text_.substr(pos_, stop - pos_));
                pos_ = stop;
                continue;
            }
            if (text_[pos_] == quote) {
                ++pos_;
                break;
            }
            ++pos_; // the backslash
            // A backslash as the last character ends the string; an unterminated string runs to
            // the end of the text without an error line.
            if (atEnd()) break;
            const char e = text_[pos_];
            if (e == 'u') {
                ++pos_;
                decodeUtf16Unit(readHexUnit(), pending, highSurrogate);
                continue;
            }
            char plain = 0;
            switch (e) {
            case '"':
            case '\\':
            case '/':
            case '\'': plain = e; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            default: continue; // the char itself is read next as an ordinary one
            }
            flushHigh();
            pending += plain;
            ++pos_;
        }
        flush();
        return builder_.toString();
    }

    // The next four characters as a hexadecimal number (leading hex digits only,
    // none gives 0); steps past the four.
    char16_t readHexUnit() {
        std::uint32_t unit = 0;
        bool digits = true;
        for (int i = 0; i < 4 && pos_ < text_.size(); ++i) {
            const char h = text_[pos_];
            int v = -1;
            if (h >= '0' && h <= '9') v = h - '0';
            else if (h >= 'a' && h <= 'f') v = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F') v = h - 'A' + 10;
            if (v < 0) digits = false;
            // After the first non-hex character the rest are ignored, so "12zz" gives 0x12; all
            // four characters are still stepped over.
            if (digits) unit = unit * 16 + static_cast<std::uint32_t>(v);
            ++pos_;
            while (pos_ < text_.size() && isUtf8Continuation(text_[pos_])) ++pos_;
        }
        return static_cast<char16_t>(unit);
    }

    // The text is UTF-8: a surrogate pair becomes one character, a lone half U+FFFD.
    static void decodeUtf16Unit(char16_t unit, std::string& out, char16_t& highSurrogate) {
        const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
        const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        if (isLow && highSurrogate) {
            appendUtf8(out, 0x10000 + ((char32_t(highSurrogate) - 0xD800) << 10) + (char32_t(unit) - 0xDC00));
            highSurrogate = 0;
            return;
        }
        // A waiting high half that is not followed by a low half becomes U+FFFD before this unit
        // is handled.
        if (highSurrogate) appendUtf8(out, kReplacementChar);
        highSurrogate = 0;
        if (isHigh) highSurrogate = unit;
        else appendUtf8(out, isLow ? kReplacementChar : char32_t(unit));
    }

    JsonValue parseBoolean() {
        skipBlanks();
        // Only the word itself is checked: "trueish" reads true and leaves "ish" for the next
        // step.
        if (text_.substr(pos_).starts_with("true")) {
            pos_ += 4;
            return JsonValue(true);
        }
        if (text_.substr(pos_).starts_with("false")) {
            pos_ += 5;
            return JsonValue(false);
        }
        // An unknown word starting with "t" or "f" adds an error line, gives false and does not
        // move pos_.
        addPositionLine("Invalid Boolean", restOfText(pos_));
        return JsonValue(false);
    }

    JsonValue parseNull() {
        skipBlanks();
        if (text_.substr(pos_).starts_with("null")) {
            pos_ += 4;
            return JsonValue(JsonNull{});
        }
        // Like an unknown boolean, this adds a line and leaves pos_ where it was, returning empty
        // rather than null.
        addPositionLine("Invalid null value", restOfText(pos_));
        return {};
    }

    ValueResult parseNumber() {
        skipBlanks();
        const std::size_t start = pos_;
        // The run is every following character in the number set, so "12,3" stops at the comma;
        // convertJsonNumber judges its shape.
        pos_ = std::min(text_.find_first_not_of(kNumberChars, pos_), text_.size());
        if (atEnd()) return {}; // a number running to the end of the text gives no value
        JsonNumberResult r = convertJsonNumber(text_.substr(start, pos_ - start));
        return {std::move(r.value), r.failure};
    }

    std::string_view text_;
    std::string& errors_;
    // Byte offset into text_ of the next character to read.
    std::size_t pos_ = 0;
    // Set only by withinDepth and stuck; both container loops stop as soon as it is true.
    bool aborted_ = false;
    // Cache for charPosition: how many bytes were scanned and how many code points start within
    // them.
    std::size_t countedBytes_ = 0;
    std::size_t countedChars_ = 0;
    cStringBuilder builder_;
};

} // namespace

// Clearing first means lines from an earlier parse on this thread never carry over.
JsonValue JsonParse(std::string_view text) {
    t_errors.clear();
    Parser parser(text, t_errors);
    return parser.parseDocument();
}

const std::string& JsonParseErrors() { return t_errors; }

} // namespace tessaro
