#pragma once
// Initialised state of the SGP4/SDP4 propagator, shared by the sgp4_*.cpp files only.
// Angles in radians, time in minutes, distances in earth radii unless a name says otherwise.

#include "corvane/sgp4.hpp"

namespace corvane::sgp4 {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

// Where the sun or the moon stands against the orbit plane: the coefficients from which
// both the lunar-solar periodics and the secular rates of the deep-space theory are built.
struct BodyTerms {
    double s1, s2, s3, s4, s5, s6, s7;
    double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

// Amplitudes of one body's long-period terms in eccentricity, inclination, mean longitude,
// perigee-plus-node and node.
struct BodyPeriodics {
    double e2, e3;
    double i2, i3;
    double l2, l3, l4;
    double gh2, gh3, gh4;
    double h2, h3;
};

enum class Resonance { none, synchronous, half_day };

// Everything the deep-space branch adds for orbits of 225 minutes or longer.
struct DeepSpace {
    BodyPeriodics sun;
    BodyPeriodics moon;
    double sun_mean_anomaly_at_epoch;   // zmos
    double moon_mean_anomaly_at_epoch;  // zmol

    // Secular rates caused by the sun and moon, per minute.
    double dedt, didt, dmdt, dnodt, domdt;

    Resonance resonance = Resonance::none;
    // Half-day (12-hour) resonance coefficients.
    double d2201, d2211, d3210, d3222, d4410, d4422, d5220, d5232, d5421, d5433;
    // Synchronous (24-hour) resonance coefficients.
    double del1, del2, del3;
    double xfact;  // rate of the resonance angle apart from the integrated mean motion
    double xlamo;  // resonance angle at epoch
};

class Propagator {
public:
    GravityModel gravity;
    double j3oj2;
    Mode mode;

    // Mean elements at epoch; the mean motion is the Brouwer (un-Kozai'd) one, rad/min.
    double ecco, inclo, nodeo, argpo, mo, no, bstar;
    double gsto;  // Greenwich sidereal angle at epoch

    bool deep_space = false;
    bool simple_drag = false;  // low perigee or deep space: drop the higher drag terms

    // Secular gravity and drag.
    double mdot, argpdot, nodedot, nodecf;
    double cc1, cc4, cc5, d2, d3, d4;
    double t2cof, t3cof, t4cof, t5cof;
    double eta, delmo, sinmao, omgcof, xmcof;
    // Long- and short-period coefficients (recomputed per step in deep space).
    double aycof, xlcof, con41, x1mth2, x7thm1;
    // Per-step values that stay fixed for near-earth orbits, computed once: the semi-major
    // axis before drag, (xke/no)^(2/3), and the sine and cosine of the inclination.
    double ao_no, sinio, cosio;

    DeepSpace ds;
};

// Mean elements as they evolve through one propagation step.
struct MeanElements {
    double em, argpm, inclm, mm, nodem, nm;
};

// Osculating-ish elements the lunar-solar periodics act on.
struct PeriodicElements {
    double ep, inclp, nodep, argpp, mp;
};

// Sun and moon set-up at epoch; epoch_1950 is days since 1949-12-31 00:00 UT.
void init_lunar_solar(Propagator& p, double epoch_1950, double xpidot);

// Resonance class and coefficients, once the lunar-solar rates in p.ds are set.
void init_resonance(Propagator& p, double xpidot);

// Lunar-solar secular rates and resonance integration up to t minutes.
void apply_deep_space_secular(const Propagator& p, double t, MeanElements& m);

// Lunar-solar long-period periodics at t minutes.
void apply_lunar_solar_periodics(const Propagator& p, double t, PeriodicElements& e);

}  // namespace corvane::sgp4
