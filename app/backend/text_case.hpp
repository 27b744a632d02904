#pragma once
// Unicode-aware text helpers (ICU): full lower-casing, trimming and character counts.

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// Full Unicode lower-casing of UTF-8 text, independent of locale ("İ" becomes "i̇").
std::string to_lower_utf8(std::string_view text);

// Removes Unicode white space from both ends of UTF-8 text.
std::string trim_utf8(std::string_view text);

// Number of code points in valid UTF-8 text.
std::size_t count_code_points(std::string_view text);

}  // namespace corvane
