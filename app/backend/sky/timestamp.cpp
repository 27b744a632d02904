#include "backend/sky/timestamp.hpp"

#include <cstdio>

#include "corvane/time.hpp"

namespace corvane {

std::string format_timestamp_utc(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    const auto since_unix = duration_cast<nanoseconds>(instant.time_since_epoch());
    const auto day_start = floor<days>(since_unix);
    const year_month_day date{sys_days{day_start}};
    const int64_t ns_of_day = (since_unix - day_start).count();
    const int64_t seconds = ns_of_day / 1'000'000'000;
    const int64_t n = ns_of_day % 1'000'000'000;

    char text[64];
    int len = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", int(date.year()),
                            unsigned(date.month()), unsigned(date.day()), int(seconds / 3600),
                            int(seconds / 60 % 60), int(seconds % 60));
    if (n == 0) {
    } else if (n % 1'000'000 == 0) {
        len += std::snprintf(text + len, sizeof text - len, ".%03d", int(n / 1'000'000));
    } else if (n % 1'000 == 0) {
        len += std::snprintf(text + len, sizeof text - len, ".%06d", int(n / 1'000));
    } else {
        len += std::snprintf(text + len, sizeof text - len, ".%09d", int(n));
    }
    std::snprintf(text + len, sizeof text - len, "+00:00");
    return text;
}

}  // namespace corvane
