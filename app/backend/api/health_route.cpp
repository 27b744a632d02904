#include "backend/api/health_route.hpp"

#include <cstdlib>

#include "backend/api/api_documents.hpp"
#include "backend/text/utf8.hpp"
#include "corvane/version.hpp"

namespace corvane {

std::string reported_version() {
    const char* value = std::getenv("APP_VERSION");
    if (value == nullptr || !is_valid_utf8(value)) return std::string(kVersion);
    return value;
}

ApiResponse get_health(std::string_view version) { return json_answer(health_document(version)); }

}  // namespace corvane
