#include "backend/elements/refresh_loop.hpp"
#include "backend/elements/tle_fetch.hpp"

namespace corvane {

ElementFetch element_service_fetch(std::shared_ptr<const std::atomic<bool>> cancel) {
    // The settings are read once, when the loop starts.
    TleSource source = TleSource::from_environment();
    source.cancel = std::move(cancel);
    return [source = std::move(source)] { return fetch_tles(source); };
}

}  // namespace corvane
