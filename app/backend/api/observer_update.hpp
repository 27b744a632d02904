#pragma once
// Reading an observer update: the JSON body of PUT "/api/v1/observer".

#include <string>
#include <string_view>

#include "corvane/observer.hpp"
#include "corvane/result.hpp"

namespace corvane {

inline constexpr std::size_t kObserverBodyLimit = 4096;

// An object with name (1 to 100 characters after trimming; stored trimmed), latitude_deg
// [-90, 90], longitude_deg [-180, 180] and elevation_m [-500, 10000], numbers finite.
// Other members are ignored. The error is a sentence naming the first bad member.
Result<Observer, std::string> parse_observer_update(std::string_view body);

}  // namespace corvane
