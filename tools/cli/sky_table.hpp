#pragma once
// The sky snapshot as a table for a terminal: bodies, satellites and the brightest stars.

#include <string>

#include "backend/sky/sky_state.hpp"

namespace corvane::cli {

// Stars beyond this many (the brightest first) are counted, not listed.
inline constexpr std::size_t kTableStars = 20;

std::string sky_table(const SkyState& sky);

}  // namespace corvane::cli
