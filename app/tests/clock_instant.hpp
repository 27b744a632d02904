#pragma once
// Test-only: a date-time text as an instant of the system clock, for the clocks that tests
// hand to the alert scheduler; read by way of the library's Julian dates.

#include <chrono>

#include "corvane/time.hpp"

namespace corvane::testing {

// The text must be an RFC 3339 date-time.
inline std::chrono::system_clock::time_point clock_instant(const char* rfc3339) {
    using std::chrono::system_clock;
    const double jd = jd_from_rfc3339(rfc3339).value();
    return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
        std::chrono::duration<double>((jd - kUnixEpochJd) * 86400.0)));
}

}  // namespace corvane::testing
