#pragma once

#include <string_view>

namespace corvane {

// The HTTP layer's own log target, apart from the application's: the default filter keeps
// its DEBUG events out and lets its errors through.
inline constexpr std::string_view kHttpLogTarget = "corvane_http";

}  // namespace corvane
