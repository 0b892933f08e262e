/*
 * Implements the JsonValue accessors and the two container classes. A value's kind is the index of
 * its variant alternative, so JsonKind order must match the variant's order. Strict accessors
 * throw JsonKindError, while operator[], item and the container lookups return the shared static
 * empty value instead of failing. JsonDictionary keeps its entries in a vector for order and a
 * hash map from key to vector index for lookup.
 */
#include "support/json_value.h"

#include "support/json_number.h"

#include <array>
#include <charconv>

namespace tessaro {

std::string_view jsonKindName(JsonKind kind) {
    static constexpr std::array<std::string_view, 8> names{
        "empty", "null", "bool", "int32", "double", "text", "dictionary", "collection"};
    // Indexed by the enum's value, so the names must stay in JsonKind order.
    return names[static_cast<std::size_t>(kind)];
}

JsonKindError::JsonKindError(JsonKind expected, JsonKind actual)
    : std::logic_error("JSON value is " + std::string(jsonKindName(actual)) + ", not " +
                       std::string(jsonKindName(expected))) {}

JsonValue::JsonValue(std::shared_ptr<JsonDictionary> dictionary) {
    // A null pointer leaves value_ as monostate, so a dictionary or collection value always points
    // to a container.
    if (dictionary) value_ = std::move(dictionary);
}

JsonValue::JsonValue(std::shared_ptr<JsonCollection> collection) {
    if (collection) value_ = std::move(collection);
}

const JsonValue& JsonValue::empty() {
    // A single static instance, so references returned for missing keys or positions stay valid
    // for the whole program.
    static const JsonValue none;
    return none;
}

bool JsonValue::boolean() const {
    if (!isBool()) throw JsonKindError(JsonKind::Bool, kind());
    return std::get<bool>(value_);
}

std::int32_t JsonValue::int32() const {
    if (!isInt32()) throw JsonKindError(JsonKind::Int32, kind());
    return std::get<std::int32_t>(value_);
}

double JsonValue::number() const {
    // An int32 is widened, so number() serves both numeric kinds: 12 gives 12.0.
    if (isInt32()) return std::get<std::int32_t>(value_);
    if (!isDouble()) throw JsonKindError(JsonKind::Double, kind());
    return std::get<double>(value_);
}

const std::string& JsonValue::text() const {
    if (!isText()) throw JsonKindError(JsonKind::Text, kind());
    return std::get<std::string>(value_);
}

const JsonDictionary& JsonValue::dictionary() const {
    if (!isDictionary()) throw JsonKindError(JsonKind::Dictionary, kind());
    return *std::get<std::shared_ptr<JsonDictionary>>(value_);
}

const JsonCollection& JsonValue::collection() const {
    if (!isCollection()) throw JsonKindError(JsonKind::Collection, kind());
    return *std::get<std::shared_ptr<JsonCollection>>(value_);
}

std::shared_ptr<JsonDictionary> JsonValue::dictionaryPtr() const {
    return isDictionary() ? std::get<std::shared_ptr<JsonDictionary>>(value_) : nullptr;
}

std::shared_ptr<JsonCollection> JsonValue::collectionPtr() const {
    return isCollection() ? std::get<std::shared_ptr<JsonCollection>>(value_) : nullptr;
}

std::optional<std::string> JsonValue::toText() const {
    switch (kind()) {
    case JsonKind::Empty: return std::string();
    // Capitalised "True" and "False", unlike JSON's lowercase words.
    case JsonKind::Bool: return std::string(std::get<bool>(value_) ? "True" : "False");
    case JsonKind::Int32: return std::to_string(std::get<std::int32_t>(value_));
    case JsonKind::Double: return formatJsonDouble(std::get<double>(value_));
    case JsonKind::Text: return std::get<std::string>(value_);
    default: return std::nullopt;
    }
}

std::optional<double> JsonValue::toNumber() const {
    if (isNumber()) return number();
    if (!isText()) return std::nullopt;
    std::string_view t = std::get<std::string>(value_);
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = t.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::nullopt;
    // Blanks around the text are trimmed before conversion, so " 12.5 " gives 12.5, while "12 3"
    // and "inf" give nullopt and "1e-400" gives 0.
    t = t.substr(first, t.find_last_not_of(blanks) - first + 1);
    const JsonNumberResult r = convertJsonNumber(t);
    if (r.failure != JsonNumberFailure::None) return std::nullopt;
    // The converted value is an int32 or a double, and number() widens the int32 case.
    return r.value.number();
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    return isDictionary() ? dictionary()[key] : empty();
}

const JsonValue& JsonValue::item(std::size_t position) const {
    return isCollection() ? collection().item(position) : empty();
}

bool JsonValue::contains(std::string_view key) const {
    return isDictionary() && dictionary().contains(key);
}

bool JsonValue::operator==(const JsonValue& other) const {
    if (kind() != other.kind()) return false;
    // Compared by content rather than by pointer; dictionary entries are compared in order, so the
    // same pairs inserted in a different order are not equal.
    if (isDictionary()) return dictionary() == other.dictionary();
    if (isCollection()) return collection() == other.collection();
    return value_ == other.value_;
}

bool JsonDictionary::add(std::string key, JsonValue value) {
    // The key is checked before anything is stored, so a duplicate leaves both members unchanged.
    if (index_.contains(key)) return false;
    // index_ maps the key to its entry's position in entries_; the class has no removal, so stored
    // positions stay valid.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
}

const JsonValue* JsonDictionary::find(std::string_view key) const {
    // The transparent hash and equal_to<> let a string_view key be looked up without building a
    // std::string.
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

const JsonValue& JsonDictionary::operator[](std::string_view key) const {
    const JsonValue* v = find(key);
    return v ? *v : JsonValue::empty();
}

std::vector<std::string> JsonDictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [key, value] : entries_) out.push_back(key);
    return out;
}

const JsonValue& JsonCollection::item(std::size_t position) const {
    // Positions are 1-based, so 0 and anything past the count give empty; with 3 items, positions
    // 1 to 3 map to indexes 0 to 2.
    if (position < 1 || position > items_.size()) return JsonValue::empty();
    return items_[position - 1];
}

} // namespace tessaro
