/*
 * Trims text from both ends: trim_utf8 steps over whole code points and returns a copy, while
 * trim_ows looks at bytes and returns a view into its argument, which must outlive it.
 */
#include "backend/text/trim.hpp"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace corvane {

std::string trim_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // U8_NEXT yields a negative c for an ill-formed sequence; trimming stops there and those
        // bytes are kept.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c = 0;
        // Bounded by begin, so it never reads back into the part already trimmed.
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

std::string_view trim_ows(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // A kept character exists at this point, so find_last_not_of cannot return npos.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace corvane
