#pragma once
// Helpers shared by the firmware-file subcommands (info, convert, unpack):
// option parsing, one-object JSON output and terminal progress.

#include "image/hex_converter.h"
#include "platform/recording_message_box.h"
#include "support/json_format.h"
#include "support/json_value.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <memory>
#include <utility>
#include <vector>

namespace tessaro::cli::imagecli {

// Options of the form --name VALUE and --flag, and positional arguments.
class Options {
public:
    // flags: options without value; valued: options with one value. False and
    // *error on an unknown option or a missing value.
    bool parse(const std::vector<std::string>& args, const std::vector<std::string>& flags,
               const std::vector<std::string>& valued, std::string* error) {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a.rfind("--", 0) != 0 || a == "--") {
                positional.push_back(a);
                continue;
            }
            if (contains(flags, a)) {
                values.emplace_back(a, "");
            } else if (contains(valued, a)) {
                if (i + 1 >= args.size()) {
                    *error = a + " needs a value";
                    return false;
                }
                values.emplace_back(a, args[++i]);
            } else {
                *error = "unknown option " + a;
                return false;
            }
        }
        return true;
    }
    bool has(const std::string& name) const {
        for (const auto& [k, v] : values)
            if (k == name) return true;
        return false;
    }
    std::optional<std::string> value(const std::string& name) const {
        for (const auto& [k, v] : values)
            if (k == name) return v;
        return std::nullopt;
    }
    std::vector<std::string> positional;

private:
    static bool contains(const std::vector<std::string>& list, const std::string& s) {
        for (const auto& x : list)
            if (x == s) return true;
        return false;
    }
    std::vector<std::pair<std::string, std::string>> values;
};

// A whole decimal number, parsed without regard to the locale.
inline bool parseInt(const std::string& text, std::int32_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

// Fields in insertion order, printed as "key: value" lines or as one JSON object.
class Report {
public:
    void text(const std::string& key, const std::string& v) { add(key, JsonValue(v), v); }
    void number(const std::string& key, std::int32_t v) { add(key, JsonValue(v), std::to_string(v)); }
    void flag(const std::string& key, bool v) { add(key, JsonValue(v), v ? "true" : "false"); }
    void print(bool json) const {
        if (json) {
            std::cout << formatJsonTree(JsonValue(fields_), 0) << '\n';
            return;
        }
        for (const auto& line : lines_) std::cout << line << '\n';
    }

private:
    void add(const std::string& key, JsonValue value, const std::string& plain) {
        if (fields_->add(key, std::move(value))) lines_.push_back(key + ": " + plain);
    }
    std::shared_ptr<JsonDictionary> fields_ = std::make_shared<JsonDictionary>();
    std::vector<std::string> lines_;
};

// Percentages of a long conversion on a terminal; nothing otherwise.
class TerminalProgress : public image::HexConverterEvents {
public:
    explicit TerminalProgress(bool quiet) : show_(!quiet && ::isatty(STDERR_FILENO) != 0) {}
    void Notify(std::int32_t percent) override {
        if (!show_) return;
        if (percent == 0) {
            if (shown_) std::cerr << "\r     \r" << std::flush;
            shown_ = false;
            return;
        }
        std::cerr << '\r' << percent << " %" << std::flush;
        shown_ = true;
    }
    void ReadBcsError(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> errors;

private:
    bool show_;
    bool shown_ = false;
};

// What a library wanted to show in message boxes, on standard error with LF line ends.
inline void printShown(const platform::RecordingMessageBox& box) {
    for (const auto& shown : box.shown()) {
        for (std::size_t i = 0; i < shown.text.size(); ++i)
            if (!(shown.text[i] == '\r' && i + 1 < shown.text.size() && shown.text[i + 1] == '\n')) std::cerr << shown.text[i];
        std::cerr << '\n';
    }
}

// Whether path looks like Intel HEX: its extension, or a first line starting with ':'.
inline bool looksLikeHex(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot != std::string::npos) {
        std::string ext = path.substr(dot + 1);
        for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == "hex" || ext == "ihex" || ext == "ihx") return true;
    }
    std::ifstream in(path, std::ios::binary);
    char first = 0;
    return in.get(first) && first == ':';
}

} // namespace tessaro::cli::imagecli
