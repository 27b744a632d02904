#pragma once
// Letter case: full Unicode lower-casing (ICU) and the ASCII-only comparison that protocol
// words (host names, media types, "inf") want.

#include <string>
#include <string_view>

namespace corvane {

// Full Unicode lower-casing of UTF-8 text, independent of locale ("İ" becomes "i̇").
std::string to_lower_utf8(std::string_view text);

// An ASCII letter lower-cased; every other byte (those of UTF-8 sequences too) as it is.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal when only the letter case of ASCII letters differs; every other byte must match.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace corvane
