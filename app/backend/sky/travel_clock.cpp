#include "backend/sky/travel_clock.hpp"

#include <cmath>
#include <cstdint>

#include "corvane/time.hpp"

namespace corvane {

using std::chrono::nanoseconds;
using std::chrono::system_clock;

namespace {

int64_t ns_of(system_clock::time_point instant) {
    return std::chrono::duration_cast<nanoseconds>(instant.time_since_epoch()).count();
}

const int64_t kEarliestNs = ns_of(kEarliestSkyInstant);
const int64_t kEndNs = ns_of(kEndOfSkyInstants);

}  // namespace

bool within_sky_instants(SkyInstant instant) { return instant >= kEarliestSkyInstant && instant < kEndOfSkyInstants; }

std::optional<SkyInstant> sky_instant_from_rfc3339(std::string_view text) {
    const auto read = unix_instant_from_rfc3339(text);
    if (!read) return std::nullopt;
    // Checked in seconds first: years far out would overflow the clock's nanoseconds.
    const std::chrono::sys_seconds whole{std::chrono::seconds(read->seconds)};
    if (whole < kEarliestSkyInstant || whole >= kEndOfSkyInstants) return std::nullopt;
    return SkyInstant(std::chrono::duration_cast<system_clock::duration>(whole.time_since_epoch() +
                                                                          nanoseconds(read->nanoseconds)));
}

SkyInstant TravelClock::instant_at(uint64_t k) const {
    if (!start) return system_clock::now();
    const int64_t step_ns = std::llround(rate * static_cast<double>(tick.count()));
    // A run long enough to overflow has long left the sky instants: it is held at their end.
    int64_t span_ns = 0;
    int64_t at = 0;
    const bool overflow = k > static_cast<uint64_t>(INT64_MAX) ||
                          __builtin_mul_overflow(step_ns, static_cast<int64_t>(k), &span_ns) ||
                          __builtin_add_overflow(ns_of(*start), span_ns, &at);
    if (overflow) at = step_ns < 0 ? kEarliestNs : kEndNs;
    if (at < kEarliestNs) at = kEarliestNs;
    // The last nanosecond before the end, so that the instant stays a valid one.
    if (at >= kEndNs) at = kEndNs - 1;
    return SkyInstant(std::chrono::duration_cast<system_clock::duration>(nanoseconds(at)));
}

SkyClock TravelClock::clock_at(uint64_t k) const {
    if (!start) return SkyClock::system();
    return SkyClock::fixed(instant_at(k));
}

}  // namespace corvane
