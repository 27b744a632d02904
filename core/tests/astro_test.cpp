/*
 * Holds the positions of the Sun, Moon and planets to fixed numbers: table entries exactly, and
 * places at J2000 within 0.01 degrees. The other tests check rules that need no reference values,
 * such as the Sun's zero ecliptic latitude, the range of the azimuth, the wrap of the mean anomaly
 * at 180 degrees and the passing on of NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "corvane/astro.hpp"

namespace corvane {
namespace {

constexpr double kJ2000 = 2451545.0;

// The position in kAllBodies must equal the enum value, so reordering either one alone fails here.
TEST(Astro, BodyCodesAndNames) {
    const char* names[] = {"Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn"};
    for (int code = 0; code < 7; ++code) {
        EXPECT_EQ(static_cast<int>(kAllBodies[code]), code);
        EXPECT_EQ(body_name(kAllBodies[code]), names[code]);
    }
}

// Exact equality is right because the same decimal literal gives the same double. Mercury is entry
// 0 here although its body code is 2, so a body code is not itself an index into this table.
TEST(Astro, ElementTableTranscription) {
    const OrbitalElements& mercury = kPlanetElements[0];
    EXPECT_EQ(mercury.a0, 0.38709927);
    EXPECT_EQ(mercury.a_rate, 0.00000037);
    EXPECT_EQ(mercury.e0, 0.20563593);
    EXPECT_EQ(mercury.e_rate, 0.00001906);
    EXPECT_EQ(mercury.i0, 7.00497902);
    EXPECT_EQ(mercury.i_rate, -0.00594749);
    EXPECT_EQ(mercury.l0, 252.25032350);
    EXPECT_EQ(mercury.l_rate, 149472.67411175);
    EXPECT_EQ(mercury.long_peri0, 77.45779628);
    EXPECT_EQ(mercury.long_peri_rate, 0.16047689);
    EXPECT_EQ(mercury.node0, 48.33076593);
    EXPECT_EQ(mercury.node_rate, -0.12534081);
    EXPECT_EQ(kEarthMoonBarycentreElements.node0, 0.0);
    EXPECT_EQ(kEarthMoonBarycentreElements.node_rate, 0.0);
}

TEST(Astro, PositionsAtJ2000) {
    struct Case { Body body; double ra, dec; };
    for (const Case c : {Case{Body::Sun, 281.29, -23.03}, {Body::Moon, 222.41, -10.87},
                         {Body::Venus, 239.91, -18.45}, {Body::Jupiter, 23.96, 8.63},
                         {Body::Saturn, 38.61, 12.56}}) {
        const EquatorialPosition eq = body_equatorial(c.body, kJ2000);
        EXPECT_NEAR(eq.ra_deg, c.ra, 0.01) << body_name(c.body);
        EXPECT_NEAR(eq.dec_deg, c.dec, 0.01) << body_name(c.body);
    }
    EXPECT_NEAR(body_ecliptic(Body::Sun, kJ2000).longitude_deg, 280.38, 0.01);
    EXPECT_NEAR(body_ecliptic(Body::Moon, kJ2000).longitude_deg, 223.27, 0.01);
    EXPECT_NEAR(body_ecliptic(Body::Moon, kJ2000).latitude_deg, 5.19, 0.01);
}

TEST(Astro, SunAndMoonFromTheDefaultSite) {
    const Observer atlanta = Observer::atlanta();
    const AltAz sun = body_altaz(Body::Sun, atlanta, kJ2000);
    EXPECT_NEAR(sun.altitude_deg, -8.84, 0.01);
    EXPECT_NEAR(sun.azimuth_deg, 111.86, 0.01);
    const AltAz moon = body_altaz(Body::Moon, atlanta, kJ2000);
    EXPECT_NEAR(moon.altitude_deg, 38.83, 0.01);
    EXPECT_NEAR(moon.azimuth_deg, 145.99, 0.01);
}

TEST(Astro, SunStaysOnTheEclipticAndElevationIsIgnored) {
    Observer high = Observer::atlanta();
    high.elevation_m = 8000;
    // A step of 7.3 days takes in 51 dates over the year and also shifts the time of day, so the
    // bodies are met at varied hour angles.
    for (double jd = 2451545.0; jd < 2451545.0 + 366; jd += 7.3) {
        EXPECT_EQ(body_ecliptic(Body::Sun, jd).latitude_deg, 0.0);
        // With zero latitude the Sun's declination cannot exceed the tilt of the ecliptic, about
        // 23.439 degrees.
        EXPECT_LE(std::fabs(body_equatorial(Body::Sun, jd).dec_deg), 23.4393);
        for (Body b : kAllBodies) {
            const AltAz a = body_altaz(b, Observer::atlanta(), jd);
            const AltAz h = body_altaz(b, high, jd);
            // Exact, not near: the elevation must not enter the calculation at all.
            EXPECT_EQ(a.altitude_deg, h.altitude_deg);
            EXPECT_EQ(a.azimuth_deg, h.azimuth_deg);
            EXPECT_GE(a.azimuth_deg, 0.0);
            EXPECT_LT(a.azimuth_deg, 360.0);
        }
    }
}

TEST(Astro, MeanAnomalyWrapKeepsOneEighty) {
    // A planet whose mean anomaly is exactly 180 sits at aphelion: x' = -a(1+e), y' = 0.
    OrbitalElements el{2.0, 0, 0.1, 0, 0, 0, 180.0, 0, 0.0, 0, 0.0, 0};
    // With a = 2 and e = 0.1, x is -2 * 1.1 = -2.2. The other angles are zero, so the orbit's own
    // axes are the ecliptic ones. The tolerance on y is there because the sine of a rounded pi is
    // not exactly zero.
    const EclipticXyz at_180 = heliocentric_ecliptic(el, 0.0);
    EXPECT_NEAR(at_180.x_au, -2.2, 1e-12);
    EXPECT_NEAR(at_180.y_au, 0.0, 1e-12);
    // Just past 180 the anomaly becomes negative: the planet is south of the x axis.
    el.l0 = 180.5;
    // 180.5 degrees is the same angle as -179.5, whose sine is negative.
    EXPECT_LT(heliocentric_ecliptic(el, 0.0).y_au, 0.0);
}

TEST(Astro, NonFiniteJdGivesNonFiniteResult) {
    const AltAz a = body_altaz(Body::Mars, Observer::atlanta(), NAN);
    EXPECT_TRUE(std::isnan(a.altitude_deg));
}

}  // namespace
}  // namespace corvane
