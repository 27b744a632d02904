#pragma once
// Trimming of Unicode white space (ICU's White_Space property).

#include <string>
#include <string_view>

namespace corvane {

// Removes Unicode white space from both ends of UTF-8 text.
std::string trim_utf8(std::string_view text);

}  // namespace corvane
