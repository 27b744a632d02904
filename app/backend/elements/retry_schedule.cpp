#include "backend/elements/retry_schedule.hpp"

#include <algorithm>

namespace corvane {

std::chrono::seconds retry_delay(FetchFault fault, int failures_in_a_row, std::chrono::seconds period) {
    if (fault == FetchFault::answered) return period;
    std::chrono::seconds delay = kFirstRetryDelay;
    // Doubling stops at the period, long before the count could overflow anything.
    for (int n = 1; n < failures_in_a_row && delay < period; ++n) delay *= 2;
    return std::min(delay, period);
}

}  // namespace corvane
