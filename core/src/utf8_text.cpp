/*
 * Turns arbitrary bytes into valid UTF-8, and trims Unicode white space from text that is valid
 * already. The trimming decodes without checking, so unchecked bytes go through decode_utf8_lossy
 * first. It returns a view into the caller's text, which must outlive it.
 */
#include "utf8_text.hpp"

namespace corvane::detail {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The code point starting at s[i] of valid UTF-8, and its length in bytes.
char32_t code_point_at(std::string_view s, std::size_t i, std::size_t& length) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) { return static_cast<char32_t>(s[i + k] & 0x3F); };
    if (b < 0x80) {
        length = 1;
        return b;
    }
    if (b < 0xE0) {
        length = 2;
        return (static_cast<char32_t>(b & 0x1F) << 6) | cont(1);
    }
    if (b < 0xF0) {
        length = 3;
        // For E2 80 83 this gives 0x2000 | 0 | 3 = U+2003, which counts as white space.
        return (static_cast<char32_t>(b & 0x0F) << 12) | (cont(1) << 6) | cont(2);
    }
    length = 4;
    return (static_cast<char32_t>(b & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < n) {
        const unsigned char b = byte(i);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        std::size_t need = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // C0 and C1 could only begin overlong forms of ASCII, and F5 upwards would pass U+10FFFF;
        // like a stray continuation byte, they fall to the last branch.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            // E0 followed by less than A0, or F0 by less than 90, would be an overlong form; F4
            // followed by more than 8F would pass U+10FFFF.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k <= need && i + k < n; ++k) {
            const unsigned char c = byte(i + k);
            const unsigned char low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
            if (c < low || c > high) break;
        }
        if (k == need + 1) {
            out.append(bytes.substr(i, need + 1));
        } else {
            out += kReplacement;
        }
        // k counts the lead and the continuation bytes accepted, so the byte that broke the
        // sequence is read again as a new start: E2 82 41 gives one U+FFFD, then "A".
        i += k;
    }
    return out;
}

std::string_view trim_white_space(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t length = 0;
        if (!is_white_space(code_point_at(s, begin, length))) break;
        begin += length;
    }
    // Scan forward to find where the trailing white space starts.
    std::size_t end = begin;
    // The scan goes forward because a code point is decoded from its lead byte. White space inside
    // the text stays, as a later character moves end past it; text of white space alone gives an
    // empty view.
    for (std::size_t i = begin; i < s.size();) {
        std::size_t length = 0;
        const char32_t c = code_point_at(s, i, length);
        i += length;
        if (!is_white_space(c)) end = i;
    }
    return s.substr(begin, end - begin);
}

}  // namespace corvane::detail
