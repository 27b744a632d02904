#pragma once
// Trimming of white space: Unicode's (ICU's White_Space property) in names, and the spaces
// and tabs around the items of HTTP header lists.

#include <string>
#include <string_view>

namespace corvane {

// Removes Unicode white space from both ends of UTF-8 text.
std::string trim_utf8(std::string_view text);

// Removes spaces and tabs from both ends, the optional white space ("OWS") of HTTP fields.
std::string_view trim_ows(std::string_view text);

}  // namespace corvane
