#pragma once
// The tree the JSON reader builds: keyed dictionaries, 1-based collections and
// scalar values. Containers are held by shared pointer, so copying a JsonValue
// shares the container (a caller may keep a sub-collection of a parsed file).
// Text is UTF-8.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace tessaro {

class JsonDictionary;
class JsonCollection;

enum class JsonKind { Empty, Null, Bool, Int32, Double, Text, Dictionary, Collection };

// "empty", "null", "bool", "int32", "double", "text", "dictionary", "collection".
std::string_view jsonKindName(JsonKind kind);

// Thrown by the strict accessors of JsonValue when the value is of another kind.
class JsonKindError : public std::logic_error {
public:
    JsonKindError(JsonKind expected, JsonKind actual);
};

struct JsonNull {
    bool operator==(const JsonNull&) const = default;
};

class JsonValue {
public:
    // Empty: no value (a missing or unreadable value, an unknown key).
    JsonValue() = default;
    JsonValue(JsonNull) : value_(JsonNull{}) {}
    JsonValue(bool b) : value_(b) {}
    JsonValue(std::int32_t i) : value_(i) {}
    JsonValue(double d) : value_(d) {}
    JsonValue(std::string text) : value_(std::move(text)) {}
    JsonValue(const char* text) : value_(std::string(text)) {}
    JsonValue(std::shared_ptr<JsonDictionary> dictionary);   // nullptr gives empty
    JsonValue(std::shared_ptr<JsonCollection> collection);   // nullptr gives empty

    JsonKind kind() const { return static_cast<JsonKind>(value_.index()); }
    bool isEmpty() const { return kind() == JsonKind::Empty; }
    bool isNull() const { return kind() == JsonKind::Null; }
    bool isBool() const { return kind() == JsonKind::Bool; }
    bool isInt32() const { return kind() == JsonKind::Int32; }
    bool isDouble() const { return kind() == JsonKind::Double; }
    bool isNumber() const { return isInt32() || isDouble(); }
    bool isText() const { return kind() == JsonKind::Text; }
    bool isDictionary() const { return kind() == JsonKind::Dictionary; }
    bool isCollection() const { return kind() == JsonKind::Collection; }

    // Strict accessors: the value of that kind, JsonKindError otherwise.
    bool boolean() const;
    std::int32_t int32() const;
    double number() const;                  // int32 or double
    const std::string& text() const;
    const JsonDictionary& dictionary() const;
    const JsonCollection& collection() const;

    // The shared container, nullptr when the value is not one.
    std::shared_ptr<JsonDictionary> dictionaryPtr() const;
    std::shared_ptr<JsonCollection> collectionPtr() const;

    // Lenient conversions for values "taken as text" or "a number, or text holding a number".
    // toText: text as is, numbers in C-locale form, bool "True"/"False", empty "";
    // nullopt for null, dictionary and collection.
    std::optional<std::string> toText() const;
    // toNumber: int32, double, or text that holds one number (blanks around allowed); nullopt otherwise.
    std::optional<double> toNumber() const;

    // Walking without checks: a dictionary's value under key, a collection's item at a
    // 1-based position; empty for anything missing or when this value is not such a container.
    const JsonValue& operator[](std::string_view key) const;
    const JsonValue& item(std::size_t position) const;
    bool contains(std::string_view key) const;   // false when not a dictionary

    bool operator==(const JsonValue& other) const;   // containers compared by content

    static const JsonValue& empty();

private:
    std::variant<std::monostate, JsonNull, bool, std::int32_t, double, std::string,
                 std::shared_ptr<JsonDictionary>, std::shared_ptr<JsonCollection>>
        value_;
};

// Keys are exact, case-sensitive text; entries stay in insertion order.
class JsonDictionary {
public:
    using Entry = std::pair<std::string, JsonValue>;

    // Adds key → value; false (and nothing changed) when the key is already present.
    [[nodiscard]] bool add(std::string key, JsonValue value);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    const JsonValue* find(std::string_view key) const;   // nullptr when absent
    // The value under key; empty when absent.
    const JsonValue& operator[](std::string_view key) const;
    std::size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<std::string> keys() const;

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const JsonDictionary& other) const { return entries_ == other.entries_; }

private:
    std::vector<Entry> entries_;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

// Values in document order, addressed by 1-based position.
class JsonCollection {
public:
    void add(JsonValue value) { items_.push_back(std::move(value)); }
    // The item at 1-based position; empty when out of range.
    const JsonValue& item(std::size_t position) const;
    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool operator==(const JsonCollection& other) const { return items_ == other.items_; }

private:
    std::vector<JsonValue> items_;
};

} // namespace tessaro
