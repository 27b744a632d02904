#include "backend/url_text.hpp"

#include <locale.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace corvane {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True if text is digits [. digits] [e [sign] digits] with at least one mantissa digit.
bool is_decimal_literal(std::string_view text) {
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    while (i < text.size() && is_digit(text[i])) { ++i; ++mantissa_digits; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) { ++i; ++mantissa_digits; }
    }
    if (mantissa_digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) { ++i; ++exponent_digits; }
        if (exponent_digits == 0) return false;
    }
    return i == text.size();
}

// strtod in the "C" locale, whatever locale the process (a GTK program) has set.
double strtod_c_locale(const std::string& text) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace

TargetParts split_target(std::string_view target) {
    if (target.starts_with("http://") || target.starts_with("https://")) {
        const std::size_t authority = target.find("//") + 2;
        const std::size_t path_start = target.find_first_of("/?", authority);
        target = path_start == std::string_view::npos ? std::string_view{} : target.substr(path_start);
    }
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return {target, {}};
    return {target.substr(0, mark), target.substr(mark + 1)};
}

std::string percent_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plus_is_space && c == '+' ? ' ' : c);
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) { ++i; continue; }
        std::size_t length = 0;
        uint32_t code = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) { length = 2; code = b0 & 0x1Fu; }
        else if (b0 >= 0xE0 && b0 <= 0xEF) { length = 3; code = b0 & 0x0Fu; }
        else if (b0 >= 0xF0 && b0 <= 0xF4) { length = 4; code = b0 & 0x07u; }
        else return false;
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (b & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

Result<double, FloatTextError> parse_float_text(std::string_view text) {
    if (text.empty()) return fail(FloatTextError::empty);
    std::string_view body = text;
    bool negative = false;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (equals_ignoring_case(body, "nan")) {
        return negative ? -std::nan("") : std::nan("");
    }
    if (!is_decimal_literal(body)) return fail(FloatTextError::invalid);
    // Out-of-range text saturates to infinity or to zero, as a standard float reader does.
    return strtod_c_locale(std::string(text));
}

Result<PassQuery, std::string> parse_pass_query(std::string_view query) {
    PassQuery result;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        const std::string key = percent_decode(pair.substr(0, eq), true);
        const std::string value =
            eq == std::string_view::npos ? std::string{} : percent_decode(pair.substr(eq + 1), true);

        std::optional<double>* field = nullptr;
        if (key == "days") field = &result.days;
        else if (key == "min_alt") field = &result.min_alt;
        else continue;

        if (field->has_value()) return fail("duplicate field `" + key + "`");
        const auto number = parse_float_text(value);
        if (!number) {
            return fail(std::string(number.error() == FloatTextError::empty
                                        ? "cannot parse float from empty string"
                                        : "invalid float literal"));
        }
        *field = *number;
    }
    return result;
}

}  // namespace corvane
