/*
 * Checks the clock that turns a tick number into the instant whose sky is shown. An instant is
 * computed from the start, the rate and the tick number alone, so ticks can be asked for in any
 * order. Instants are confined to the years 1800 to 2199, both when parsed from text and when the
 * clock would run past an end. Most checks compare formatted text, so they also rely on the
 * timestamp formatter.
 */
#include <gtest/gtest.h>

#include "backend/sky/timestamp.hpp"
#include "backend/sky/travel_clock.hpp"

namespace corvane {
namespace {

using namespace std::chrono;

SkyInstant instant(const char* text) { return sky_instant_from_rfc3339(text).value(); }

TEST(TravelClock, EachTickAdvancesByRateTimesTheTick) {
    struct Case {
        double rate;
        const char* tick_1;    // the instant of tick 1
        const char* tick_100;  // and of tick 100
    };
    // At rate 600 a tick of 3 s moves the sky 1800 s, so tick 1 is 21:44 and tick 100 is 50 hours
    // on, at 23:14 two days later. A negative rate runs backwards and zero stands still.
    for (const Case& c : {Case{600, "2026-12-20T21:44:00+00:00", "2026-12-22T23:14:00+00:00"},
                          {-3600, "2026-12-20T18:14:00+00:00", "2026-12-08T09:14:00+00:00"},
                          {0, "2026-12-20T21:14:00+00:00", "2026-12-20T21:14:00+00:00"},
                          {0.001, "2026-12-20T21:14:00.003+00:00", "2026-12-20T21:14:00.300+00:00"},
                          {1, "2026-12-20T21:14:03+00:00", "2026-12-20T21:19:00+00:00"}}) {
        const TravelClock clock{instant("2026-12-20T21:14:00Z"), c.rate, seconds(3)};
        EXPECT_EQ(format_timestamp_utc(clock.instant_at(0)), "2026-12-20T21:14:00+00:00") << c.rate;
        EXPECT_EQ(format_timestamp_utc(clock.instant_at(1)), c.tick_1) << c.rate;
        EXPECT_EQ(format_timestamp_utc(clock.instant_at(100)), c.tick_100) << c.rate;
        // Both readings of a snapshot are the clock's instant.
        const SkyClock readings = clock.clock_at(100);
        EXPECT_EQ(readings.instant().value(), clock.instant_at(100));
        EXPECT_EQ(readings.stamp(), clock.instant_at(100));
    }
}

TEST(TravelClock, HeldAtTheEndsOfTheSkyInstants) {
    // One tick is 3 h here, so tick 1 would already fall in 2200 and is held at the last
    // nanosecond of 2199.
    const TravelClock forward{instant("2199-12-31T23:00:00Z"), 3600, seconds(3)};
    EXPECT_EQ(format_timestamp_utc(forward.instant_at(1)), "2199-12-31T23:59:59.999999999+00:00");
    // The product of rate and tick is far beyond 64-bit nanoseconds, so it has to be limited
    // before it becomes an integer.
    EXPECT_EQ(format_timestamp_utc(forward.instant_at(UINT64_MAX)), "2199-12-31T23:59:59.999999999+00:00");
    const TravelClock backward{instant("1800-01-01T01:00:00Z"), -3600, seconds(3)};
    EXPECT_EQ(format_timestamp_utc(backward.instant_at(2)), "1800-01-01T00:00:00+00:00");
    EXPECT_EQ(format_timestamp_utc(backward.instant_at(UINT64_MAX / 2)), "1800-01-01T00:00:00+00:00");
}

TEST(TravelClock, WithoutAStartItIsTheLiveClock) {
    const TravelClock live{};
    EXPECT_TRUE(live.live());
    const auto before = system_clock::now();
    // The live clock takes its reading from the system clock, whatever the tick number, so it must
    // lie between the two readings around it.
    const auto read = live.clock_at(7).instant().value();
    EXPECT_GE(read, before);
    EXPECT_LE(read, system_clock::now());
}

TEST(TravelClock, SkyInstantsAreReadToTheNanosecondWithinTheirRange) {
    EXPECT_EQ(format_timestamp_utc(instant("2026-12-20T22:14:00.000000001+01:00")),
              "2026-12-20T21:14:00.000000001+00:00");
    EXPECT_TRUE(sky_instant_from_rfc3339("1800-01-01T00:00:00Z"));
    // The range applies after the offset is taken off: this is 23:59 UTC on the last day of 1799.
    EXPECT_FALSE(sky_instant_from_rfc3339("1800-01-01T00:00:00+00:01"));
    EXPECT_TRUE(sky_instant_from_rfc3339("2199-12-31T23:59:59.999999999Z"));
    // In UTC this is 00:00:59 on 1 January 2200, just past the end.
    EXPECT_FALSE(sky_instant_from_rfc3339("2199-12-31T23:59:59-00:01"));
    EXPECT_FALSE(sky_instant_from_rfc3339("9999-12-31T23:59:59Z"));
    EXPECT_FALSE(sky_instant_from_rfc3339("0001-01-01T00:00:00Z"));
}

}  // namespace
}  // namespace corvane
