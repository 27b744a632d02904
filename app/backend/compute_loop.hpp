#pragma once
// The compute loop: a new sky snapshot every period, published on the snapshot channel.

#include "backend/asio.hpp"

#include <chrono>

#include "backend/app_state.hpp"
#include "backend/compute_sky.hpp"

namespace corvane {

inline constexpr std::chrono::milliseconds kComputePeriod{3000};

struct ComputeLoopSettings {
    std::chrono::steady_clock::duration period = kComputePeriod;
    std::chrono::steady_clock::duration first_delay{0};  // the first tick is due this long after start
    SkyClock clock = SkyClock::system();
};

// Renders both JSON texts once, for every reader of the snapshot.
PublishedSnapshot publish_form(SkyState state);

// Ticks on a fixed schedule (missed ticks fire back to back until it is on time again),
// computes on the compute pool with the current observer and publishes. Ends only when
// the clock cannot be read, with "clock: ..." on stderr.
boost::asio::awaitable<void> sky_compute_loop(AppState state, ComputeLoopSettings settings);

}  // namespace corvane
