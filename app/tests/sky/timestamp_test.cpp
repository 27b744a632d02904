/*
 * Checks that a UTC time is printed with the shortest fraction of 0, 3, 6 or 9 digits that still
 * holds its nanoseconds exactly.
 */
#include <gtest/gtest.h>

#include "backend/sky/timestamp.hpp"

namespace corvane {
namespace {

TEST(TimestampUtc, FractionHasZeroThreeSixOrNineDigits) {
    using namespace std::chrono;
    // Noon exactly, so the text before the fraction stays the same in each case.
    const sys_time<nanoseconds> base = sys_days{year{2024} / May / 1} + 12h;
    struct Case { int64_t ns; const char* text; };
    for (const Case c : {Case{0, "2024-05-01T12:00:00+00:00"},
                         {120'000'000, "2024-05-01T12:00:00.120+00:00"},
                         {123'456'000, "2024-05-01T12:00:00.123456+00:00"},
                         {123'456'789, "2024-05-01T12:00:00.123456789+00:00"},
                         {1'000, "2024-05-01T12:00:00.000001+00:00"}}) {
        // The clock's own tick can be coarser than a nanosecond, so the conversion has to be
        // explicit.
        const auto t = time_point_cast<system_clock::duration>(base + nanoseconds{c.ns});
        EXPECT_EQ(format_timestamp_utc(t), c.text);
    }
}

}  // namespace
}  // namespace corvane
