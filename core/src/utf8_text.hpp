#pragma once
// UTF-8 helpers shared by the element readers: lossy decoding and white-space trimming.

#include <string>
#include <string_view>

namespace corvane::detail {

// The bytes as valid UTF-8, each maximal invalid subpart replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// Valid UTF-8 without the Unicode White_Space characters around it.
std::string_view trim_white_space(std::string_view valid_utf8);

}  // namespace corvane::detail
