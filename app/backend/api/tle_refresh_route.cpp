#include "backend/api/tle_refresh_route.hpp"

#include "backend/api/api_documents.hpp"

namespace corvane {

ApiResponse refresh_tle(const ElementStore& tles) { return json_answer(tle_count_document(tles.size())); }

}  // namespace corvane
