#pragma once
// GET and PUT "/api/v1/observer": the backend's observer, read or replaced.

#include <optional>
#include <string_view>

#include "backend/api/response.hpp"
#include "backend/sky/observer_cell.hpp"

namespace corvane {

ApiResponse get_observer(const ObserverCell& observer);

// Replaces the observer with the update in body and answers the stored observer. Refused,
// with a sentence as plain text: a media type other than application/json (415), a body
// over kObserverBodyLimit bytes (413), an update that does not read (400).
ApiResponse put_observer(ObserverCell& observer, std::optional<std::string_view> content_type,
                         std::string_view body);

}  // namespace corvane
