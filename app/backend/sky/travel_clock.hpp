#pragma once
// The clock of a sky shown at another time: it starts at a chosen instant and runs a chosen
// number of times faster than real time (backwards when negative, frozen at zero), one
// step per tick of wall time. Without a start it is the live clock.

#include <chrono>
#include <cstdint>
#include <optional>

#include "backend/sky/compute_sky.hpp"

namespace corvane {

using SkyInstant = std::chrono::system_clock::time_point;

// The instants a snapshot can be asked for: the low-precision planet orbits hold from
// 1800 to 2050, and nothing is gained by going further.
inline constexpr std::chrono::sys_seconds kEarliestSkyInstant{std::chrono::sys_days{std::chrono::year{1800} / 1 / 1}};
inline constexpr std::chrono::sys_seconds kEndOfSkyInstants{std::chrono::sys_days{std::chrono::year{2200} / 1 / 1}};
bool within_sky_instants(SkyInstant instant);

// An RFC 3339 date-time as an instant to the nanosecond; nothing for other text or an
// instant that is not within the sky instants.
std::optional<SkyInstant> sky_instant_from_rfc3339(std::string_view text);

inline constexpr double kMaxTravelRate = 3600.0;

struct TravelClock {
    std::optional<SkyInstant> start;  // empty: the live clock (rate is then 1)
    double rate = 1.0;                // in [-kMaxTravelRate, kMaxTravelRate]
    std::chrono::nanoseconds tick{std::chrono::seconds(3)};

    bool live() const { return !start; }
    // The instant of tick k (tick 0 is start): start + k * rate * tick, each tick adding the
    // same whole number of nanoseconds; held at the ends of the sky instants.
    SkyInstant instant_at(uint64_t k) const;
    // Both readings of snapshot k: the instant above, or the system clock when live.
    SkyClock clock_at(uint64_t k) const;
};

}  // namespace corvane
