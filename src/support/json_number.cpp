/*
 * Converts the number runs collected by the JSON reader into int32 or double values with
 * std::from_chars, which ignores the locale, and formats doubles back with std::to_chars. A text
 * without ".", "e" or "E" must fit an int32. Any other text is read as a double, and magnitudeOf
 * sorts an out-of-range double into an overflow when large or a signed zero when tiny.
 */
#include "support/json_number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tessaro {

namespace {

// Decimal exponent of the leading significant digit, used only to tell an
// out-of-range double that is too large from one that is too small.
long magnitudeOf(std::string_view text) {
    const auto e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view exp = text.substr(e + 1);
        // std::from_chars does not accept a leading "+", so it is stripped from the exponent
        // first.
        if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
        // An exponent too long for long is clamped by its sign.
        const auto r = std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
        if (r.ec == std::errc::result_out_of_range) exponent = exp.front() == '-' ? -100000 : 100000;
    }
    const auto point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const auto firstWhole = whole.find_first_not_of("+-0");
    // Worked case: for "123.4e5" the whole part has 3 digits after signs and leading zeros, giving
    // 5 + 3 - 1 = 7.
    if (firstWhole != std::string_view::npos) return exponent + long(whole.size() - firstWhole) - 1;
    if (point == std::string_view::npos) return exponent;
    const std::string_view fraction = mantissa.substr(point + 1);
    const auto firstFraction = fraction.find_first_not_of('0');
    // Worked case: for "0.004e-400" the whole part is all zeros, so the two leading fraction zeros
    // give -400 - 2 - 1 = -403.
    return exponent - long(firstFraction == std::string_view::npos ? 0 : firstFraction) - 1;
}

} // namespace

JsonNumberResult convertJsonNumber(std::string_view text) {
    // Only the characters the reader collects; keeps "inf" and "nan" out of toNumber.
    if (text.find_first_not_of("+-0123456789.eE") != std::string_view::npos)
        return {{}, JsonNumberFailure::TypeMismatch};
    std::string_view digits = text;
    // std::from_chars rejects a leading "+", so one is stripped; a second sign right after it, as
    // in "++1" or "+-1", is a type mismatch.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (!digits.empty() && (digits.front() == '+' || (digits.front() == '-' && text.front() == '+')))
        return {{}, JsonNumberFailure::TypeMismatch};
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    if (text.find_first_of(".eE") == std::string_view::npos) {
        std::int32_t i = 0;
        const auto r = std::from_chars(first, last, i);
        // An out-of-range result that still consumed the whole text is an overflow, e.g.
        // "3000000000"; an empty text, a lone "-" or leftover characters are a mismatch.
        if (r.ec == std::errc::result_out_of_range && r.ptr == last) return {{}, JsonNumberFailure::Overflow};
        if (r.ec != std::errc() || r.ptr != last || digits.empty()) return {{}, JsonNumberFailure::TypeMismatch};
        return {JsonValue(i), JsonNumberFailure::None};
    }
    double d = 0;
    const auto r = std::from_chars(first, last, d, std::chars_format::general);
    if (digits.empty() || r.ptr != last || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        return {{}, JsonNumberFailure::TypeMismatch};
    // On out of range the parsed double is not used; the magnitude decides instead, so "1e400" is
    // an overflow and "-1e-400" reads as -0.0.
    if (r.ec == std::errc::result_out_of_range) {
        if (magnitudeOf(digits) > 0) return {{}, JsonNumberFailure::Overflow};
        d = digits.front() == '-' ? -0.0 : 0.0;
    }
    return {JsonValue(d), JsonNumberFailure::None};
}

std::string formatJsonDouble(double value) {
    char buffer[64];
    // std::to_chars with no precision writes the shortest text that reads back exactly, and writes
    // it the same way under every locale.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

} // namespace tessaro
