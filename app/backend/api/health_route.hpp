#pragma once
// GET "/api/v1/health": the service is up, and which version it is.

#include <string>
#include <string_view>

#include "backend/api/response.hpp"

namespace corvane {

// APP_VERSION, read now, when it is set to valid UTF-8; otherwise the version of this build.
std::string reported_version();

ApiResponse get_health(std::string_view version);

}  // namespace corvane
