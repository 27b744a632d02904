#pragma once
// Reading an observer update: the JSON body of PUT "/api/v1/observer" (and of a saved place).

#include <string>
#include <string_view>

#include "backend/sky/observer_cell.hpp"
#include "corvane/result.hpp"

namespace corvane {

inline constexpr std::size_t kObserverBodyLimit = 4096;

// An object with name (1 to 100 characters after trimming; stored trimmed), latitude_deg
// [-90, 90], longitude_deg [-180, 180] and elevation_m [-500, 10000], numbers finite, and
// optionally time_zone (an IANA name, or null). Other members are ignored. The error is a
// sentence naming the first bad member. A name given here replaces the body's own.
Result<ObserverPlace, std::string> parse_observer_update(std::string_view body,
                                                         const std::string* name = nullptr);

// "application/json", parameters such as "; charset=utf-8" and letter case aside.
bool is_json_media_type(std::string_view content_type);

}  // namespace corvane
