#pragma once
// UTF-8 well-formedness, as Unicode's table of well-formed byte sequences defines it
// (no overlong forms, no surrogates, nothing above U+10FFFF), and code point counts.

#include <cstddef>
#include <string_view>

namespace corvane::utf8 {

// Length (1 to 4) of the well-formed sequence that starts at s[i]; when it is not
// well-formed, minus the length of its maximal invalid subpart (at least 1), which is
// what one replacement character stands for.
inline int sequence_length(std::string_view s, std::size_t i) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return 1;
    int need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k <= need; ++k) {
        if (i + static_cast<std::size_t>(k) >= s.size()) return -k;
        const unsigned char c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if (c < lo || c > hi) return -k;
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}

}  // namespace corvane::utf8

namespace corvane {

inline bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const int len = utf8::sequence_length(s, i);
        if (len < 0) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

// Number of code points in valid UTF-8 text.
inline std::size_t count_code_points(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++count;
    }
    return count;
}

}  // namespace corvane
