#pragma once
// Decimal digits in text: one character, and fixed-width fields as date-time texts write them.

#include <cstddef>
#include <string_view>

namespace corvane::detail {

// An ASCII digit, whatever the locale.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `width` digits at `pos` into `out` and moves past them; false (nothing moved)
// when the text is shorter or holds another character there.
inline bool take_digits(std::string_view s, std::size_t& pos, std::size_t width, int& out) {
    if (pos + width > s.size()) return false;
    int value = 0;
    for (std::size_t k = 0; k < width; ++k) {
        const char c = s[pos + k];
        if (!is_digit(c)) return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    pos += width;
    return true;
}

}  // namespace corvane::detail
