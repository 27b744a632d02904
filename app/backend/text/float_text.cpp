#include "backend/text/float_text.hpp"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "backend/text/case.hpp"

namespace corvane {
namespace {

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

Result<double, FloatTextError> parse_float_text(std::string_view text) {
    if (text.empty()) return fail(FloatTextError::empty);
    std::string_view body = text;
    bool negative = false;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (equals_ignoring_ascii_case(body, "inf") || equals_ignoring_ascii_case(body, "infinity")) {
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (equals_ignoring_ascii_case(body, "nan")) {
        return negative ? -std::nan("") : std::nan("");
    }
    if (!is_decimal_literal(body)) return fail(FloatTextError::invalid);
    // Out-of-range text saturates to infinity or to zero, as a standard float reader does.
    return strtod_c_locale(std::string(text));
}

}  // namespace corvane
