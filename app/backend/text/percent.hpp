#pragma once
// Percent escapes of URLs and form-encoded text.

#include <string>
#include <string_view>

namespace corvane {

// Replaces every %XX escape by its byte; a '%' without two hex digits stays as it is.
// With plus_is_space (form encoding) '+' becomes a space.
std::string percent_decode(std::string_view text, bool plus_is_space = false);

}  // namespace corvane
