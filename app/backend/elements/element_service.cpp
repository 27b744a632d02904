#include "backend/elements/refresh_loop.hpp"
#include "backend/elements/tle_fetch.hpp"

namespace corvane {

ElementFetch element_service_fetch() {
    // The settings are read once, when the loop starts.
    return [source = TleSource::from_environment()] { return fetch_tles(source); };
}

}  // namespace corvane
