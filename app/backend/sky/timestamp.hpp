#pragma once
// The snapshot's wall-clock stamp: "2024-05-01T12:00:00.120+00:00".

#include <chrono>
#include <string>

namespace corvane {

// Date and time of day, then a fraction of 0, 3, 6 or 9 digits (the fewest that keep
// every nanosecond), then "+00:00".
std::string format_timestamp_utc(std::chrono::system_clock::time_point instant);

}  // namespace corvane
