/*
 * Lower-cases text, byte by byte when it is pure ASCII and through ICU otherwise, and compares
 * text with ASCII letter case ignored.
 */
#include "backend/text/case.hpp"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace corvane {

std::string to_lower_utf8(std::string_view text) {
    // Plain ASCII needs no tables: most element set names are ASCII.
    const bool ascii = std::none_of(text.begin(), text.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (ascii) {
        std::string out(text);
        for (char& c : out) c = ascii_lower(c);
        return out;
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    // The four-iterator form takes the lengths into account, so "inf" and "infinity" differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace corvane
