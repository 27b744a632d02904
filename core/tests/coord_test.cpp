/*
 * Checks angle wrapping, sidereal time, the turn from equatorial to horizontal coordinates, and
 * the conversions between Julian dates, calendar fields and RFC 3339 text. Results are compared
 * exactly where an input must have no effect or two routes must do the same arithmetic, and within
 * a tolerance where adding a full turn or converting a date brings rounding.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "corvane/coord.hpp"
#include "corvane/time.hpp"

namespace corvane {
namespace {

TEST(NormalizeDeg, WrapsIntoZeroToThreeSixty) {
    struct Case { double in, out; };
    // The last case shows that 360 itself can come out: doubles near 360 are about 5.7e-14 apart,
    // so 360 - 1e-14 rounds to 360.
    for (const Case c : {Case{-30, 330}, {720, 0}, {359.5, 359.5}, {0, 0}, {360, 0}, {-360, 0},
                         {725.25, 5.25}, {-1e-14, 360.0}}) {
        EXPECT_EQ(normalize_deg(c.in), c.out) << "input " << c.in;
    }
    EXPECT_TRUE(std::isnan(normalize_deg(NAN)));
}

TEST(Gmst, AtJ2000) { EXPECT_DOUBLE_EQ(gmst_deg(2451545.0), 280.46061837); }

// Sidereal time gains about 360.9856 degrees in a solar day; normalizing takes off the full turn
// and leaves 0.9856.
TEST(Gmst, AdvancesOneSiderealDayPerSolarDayMinusFourMinutes) {
    const double a = gmst_deg(2460000.5), b = gmst_deg(2460001.5);
    EXPECT_NEAR(normalize_deg(b - a), 0.98564736629, 1e-6);
}

TEST(EquatorialToAltaz, MeridianSouthAndNorthOfZenith) {
    const Observer site = Observer::atlanta();
    const double jd = 2451545.0;
    // A right ascension equal to the local sidereal time has hour angle zero, which puts the star
    // on the meridian. Declination 10 is below the site's latitude and culminates in the south; 60
    // is above it and culminates in the north.
    const double lst = normalize_deg(gmst_deg(jd) + site.longitude_deg);

    const AltAz south = equatorial_to_altaz(site, lst, 10.0, jd);
    EXPECT_EQ(south.azimuth_deg, 180.0);
    EXPECT_NEAR(south.altitude_deg, 90.0 - site.latitude_deg + 10.0, 1e-9);

    const AltAz north = equatorial_to_altaz(site, lst, 60.0, jd);
    EXPECT_EQ(north.azimuth_deg, 0.0);  // 360 wraps to 0
    EXPECT_NEAR(north.altitude_deg, 90.0 - 60.0 + site.latitude_deg, 1e-9);
}

TEST(EquatorialToAltaz, ShiftsOfAFullTurnAndElevationChangeNothing) {
    Observer site = Observer::atlanta();
    const double jd = 2459000.25;
    const AltAz base = equatorial_to_altaz(site, 123.4, -12.5, jd);
    const AltAz ra_shift = equatorial_to_altaz(site, 123.4 + 360.0, -12.5, jd);
    EXPECT_NEAR(ra_shift.altitude_deg, base.altitude_deg, 1e-9);
    EXPECT_NEAR(ra_shift.azimuth_deg, base.azimuth_deg, 1e-9);

    site.longitude_deg -= 360.0;
    const AltAz lon_shift = equatorial_to_altaz(site, 123.4, -12.5, jd);
    EXPECT_NEAR(lon_shift.altitude_deg, base.altitude_deg, 1e-9);
    EXPECT_NEAR(lon_shift.azimuth_deg, base.azimuth_deg, 1e-9);

    // Starts again from the plain site, so that the elevation is the only change tested.
    site = Observer::atlanta();
    site.elevation_m = 5000;
    const AltAz high = equatorial_to_altaz(site, 123.4, -12.5, jd);
    EXPECT_EQ(high.altitude_deg, base.altitude_deg);
    EXPECT_EQ(high.azimuth_deg, base.azimuth_deg);
}

// The variant taking a ready sidereal time lets a caller compute it once for many places. Equal
// bits require both routes to do the same operations in the same order.
TEST(EquatorialToAltaz, HoistedSiderealTimeGivesIdenticalBits) {
    const Observer site = Observer::atlanta();
    const double jd = 2461000.123;
    for (double ra = 0; ra < 360; ra += 37.3) {
        const AltAz a = equatorial_to_altaz(site, ra, ra / 5 - 30, jd);
        const AltAz b = equatorial_to_altaz_at_gmst(site, ra, ra / 5 - 30, gmst_deg(jd));
        EXPECT_EQ(a.altitude_deg, b.altitude_deg);
        EXPECT_EQ(a.azimuth_deg, b.azimuth_deg);
    }
}

TEST(Time, FromEpochAndCalendarRoundTrip) {
    using namespace std::chrono;
    const sys_days j2000_day{year{2000} / January / 1};
    // Julian days begin at noon, so noon gives a whole number and the midnight below ends in .5.
    EXPECT_DOUBLE_EQ(Time::from_epoch(j2000_day + 12h).jd_utc, 2451545.0);
    EXPECT_DOUBLE_EQ(Time::from_epoch(sys_days{year{1970} / January / 1}).jd_utc, 2440587.5);

    const UtcDateTime t = utc_from_jd(2451545.0 + 0.5 / 86400.0);
    // The nanosecond is copied from the result because doubles of this size are about 40
    // microseconds apart, so half a second need not come back exactly.
    EXPECT_EQ(t, (UtcDateTime{2000, 1, 1, 12, 0, 0, t.nanosecond}));
    EXPECT_EQ(utc_text_seconds(2451545.0 + 0.999 / 86400.0), "2000-01-01T12:00:00Z");
    // This is about 10 microseconds short of 07:04:09, less than the spacing of doubles here, and
    // the text must still say 09.
    EXPECT_EQ(utc_text_seconds(2460374.794548611), "2024-03-05T07:04:09Z");
}

TEST(Time, WholeSecondsSince2000TruncateTowardZero) {
    // Half a second before 2000 gives 0, where rounding down would give -1; one and a half seconds
    // before gives -1.
    EXPECT_EQ(whole_seconds_since_2000({1999, 12, 31, 23, 59, 59, 500'000'000}), 0);
    EXPECT_EQ(whole_seconds_since_2000({1999, 12, 31, 23, 59, 58, 500'000'000}), -1);
    EXPECT_EQ(whole_seconds_since_2000({2000, 1, 1, 12, 0, 0, 900'000'000}), 43200);
    // 8201 days of 86400 seconds.
    EXPECT_EQ(whole_seconds_since_2000({2022, 6, 15, 0, 0, 0, 0}), 708566400);
}

TEST(Time, Rfc3339Text) {
    struct Case {
        const char* text;
        double jd;  // 0: refused
    };
    // An offset is taken away to reach UTC: 14:30 at +02:30 and 11:00 at -01:00 are both 12:00.
    // Refused are a 29 February outside a leap year, second 60, a missing zone or seconds field, a
    // point without digits, a one-digit offset hour and trailing space.
    for (const Case& c : {Case{"2000-01-01T12:00:00Z", 2451545.0},
                          {"2000-01-01t12:00:00z", 2451545.0},
                          {"2000-01-01 12:00:00Z", 2451545.0},
                          {"2000-01-01T14:30:00+02:30", 2451545.0},
                          {"2000-01-01T11:00:00-01:00", 2451545.0},
                          {"2000-01-01T12:00:00.5Z", 2451545.0 + 0.5 / 86400},
                          {"2024-02-29T00:00:00Z", 2460369.5},
                          {"2023-02-29T00:00:00Z", 0},
                          {"2000-01-01T12:00:60Z", 0},
                          {"2000-01-01T12:00:00", 0},
                          {"2000-01-01T12:00:00.Z", 0},
                          {"2000-01-01T12:00Z", 0},
                          {"2000-01-01T12:00:00+2:00", 0},
                          {"2000-01-01T12:00:00Z ", 0},
                          {"", 0}}) {
        const auto jd = jd_from_rfc3339(c.text);
        if (c.jd == 0) {
            EXPECT_FALSE(jd) << c.text;
        } else {
            // ASSERT ends the test here, so an empty result is not dereferenced on the next line.
            ASSERT_TRUE(jd) << c.text;
            EXPECT_NEAR(*jd, c.jd, 1e-9) << c.text;
        }
    }
}

}  // namespace
}  // namespace corvane
