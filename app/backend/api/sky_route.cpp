#include "backend/api/sky_route.hpp"

#include <memory>
#include <string>

namespace corvane {

ApiResponse get_sky(const SnapshotChannel& sky) {
    const auto current = sky.current();
    if (!current.snapshot) return {boost::beast::http::status::service_unavailable, {}, {}};
    // The body holds the snapshot itself, so the rendering outlives a newer publish.
    std::shared_ptr<const std::string> text(current.snapshot, &current.snapshot->sorted_json);
    return {boost::beast::http::status::ok, kJsonType, SharedText(std::move(text))};
}

}  // namespace corvane
