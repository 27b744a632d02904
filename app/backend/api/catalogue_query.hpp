#pragma once
// A satellite named by its catalogue number in a path: "#25544".

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// The number of "#" followed by 1 to 9 decimal digits; nothing for any other text, which
// stays a name to search for.
std::optional<std::int32_t> catalogue_number_query(std::string_view name);

}  // namespace corvane
