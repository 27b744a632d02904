#pragma once
// GET "/api/v1/sky" (and its two other names): the latest snapshot.

#include "backend/api/response.hpp"
#include "backend/sky/snapshot_channel.hpp"

namespace corvane {

// The published sorted rendering, shared rather than copied; 503 before the first snapshot.
ApiResponse get_sky(const SnapshotChannel& sky);

}  // namespace corvane
