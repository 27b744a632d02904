// Deep-space secular effects: lunar-solar rates and the geopotential resonances of
// 12-hour and 24-hour orbits, integrated numerically from epoch.

#include <cmath>

#include "sgp4_state.hpp"

namespace corvane::sgp4 {
namespace {

// Earth rotation, rad/min.
constexpr double kEarthRotation = 4.37526908801129966e-3;
// The integrator's fixed step (minutes) and half its square.
constexpr double kStep = 720.0;
// Must change together with kStep: 720 * 720 / 2 = 259200. It serves both directions, because the
// sign of a backward step disappears when squared.
constexpr double kHalfStepSquared = 259200.0;
// About 190 years either side of the epoch, some 140,000 steps: far beyond any use of an
// element set, and still quick enough that a time from outside cannot stall the caller.
constexpr double kMaxIntegrationMinutes = 1.0e8;

// Geopotential coefficients of the synchronous resonance.
constexpr double kQ22 = 1.7891679e-6;
constexpr double kQ31 = 2.1460748e-6;
constexpr double kQ33 = 2.2123015e-7;
// Geopotential coefficients of the half-day resonance.
constexpr double kRoot22 = 1.7891679e-6;
constexpr double kRoot32 = 3.7393792e-7;
constexpr double kRoot44 = 7.3636953e-9;
constexpr double kRoot52 = 1.1428639e-7;
constexpr double kRoot54 = 2.1765803e-9;

// Phase angles of the resonance terms.
constexpr double kFasx2 = 0.13130908;
constexpr double kFasx4 = 2.8843198;
constexpr double kFasx6 = 0.37448087;
constexpr double kG22 = 5.7686396;
constexpr double kG32 = 0.95240898;
constexpr double kG44 = 1.8014998;
constexpr double kG52 = 1.0508330;
constexpr double kG54 = 4.4108898;

// Eccentricity functions of the half-day resonance (fits in e, valid in bands).
struct HalfDayG {
    double g201, g211, g310, g322, g410, g422, g520, g521, g532, g533;
};

// The only caller passes the epoch eccentricity of an orbit classed as half_day, so em is at least
// 0.5 here. The band edges differ between functions (0.65, 0.7 and 0.715), so one orbit can mix
// bands: em = 0.68 takes the upper fit for g211 but the lower one for g533.
HalfDayG half_day_g(double em) {
    const double emsq = em * em;
    const double eoc = em * emsq;
    HalfDayG g{};
    g.g201 = -0.306 - (em - 0.64) * 0.440;
    if (em <= 0.65) {
        g.g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
        g.g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
        g.g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
        g.g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
        g.g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
        g.g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
    } else {
        g.g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
        g.g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
        g.g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
        g.g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
        g.g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
        // g520 has a second split inside the upper band: the quadratic holds for 0.65 < em <=
        // 0.715 and the cubic beyond that.
        if (em > 0.715)
            g.g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
        else
            g.g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
    }
    // These three change fits at 0.7, not 0.65, and 0.7 itself belongs to the upper fit.
    if (em < 0.7) {
        g.g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
        g.g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
        g.g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
    } else {
        g.g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
        g.g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
        g.g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
    }
    return g;
}

// Each d coefficient is a product of an inclination function f, an eccentricity function g, a
// geopotential coefficient and a power of aonv. The rates dmdt and dnodt must already be in p.ds,
// since xfact is built from them.
void init_half_day(Propagator& p, double cosim, double sinim, double aonv) {
    DeepSpace& ds = p.ds;
    const HalfDayG g = half_day_g(p.ecco);
    const double cosisq = cosim * cosim;
    const double sini2 = sinim * sinim;
    // The f functions depend on inclination alone. For an equatorial orbit cosim = 1 and sinim =
    // 0, so f220 = 0.75 * 4 = 3 while the others vanish, as each carries a factor of sinim.
    const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
    const double f221 = 1.5 * sini2;
    const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
    const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
    const double f441 = 35.0 * sini2 * f220;
    const double f442 = 39.3750 * sini2 * sini2;
    const double f522 = 9.84375 * sinim *
                        (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) +
                         0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
    const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                 6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
    const double f542 = 29.53125 * sinim *
                        (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
    const double f543 = 29.53125 * sinim *
                        (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));

    const double xno2 = p.no * p.no;
    const double ainv2 = aonv * aonv;
    // temp1 is a running product, so the blocks below must stay in this order. It starts with aonv
    // squared for the d22 terms and gains one more factor of aonv for d32, for d44, and for d52
    // and d54 together.
    double temp1 = 3.0 * xno2 * ainv2;
    double temp = temp1 * kRoot22;
    ds.d2201 = temp * f220 * g.g201;
    ds.d2211 = temp * f221 * g.g211;
    temp1 = temp1 * aonv;
    temp = temp1 * kRoot32;
    ds.d3210 = temp * f321 * g.g310;
    ds.d3222 = temp * f322 * g.g322;
    temp1 = temp1 * aonv;
    // The factor 2 here and for the d54 pair goes with the terms that resonance_rates evaluates at
    // twice the resonance angle.
    temp = 2.0 * temp1 * kRoot44;
    ds.d4410 = temp * f441 * g.g410;
    ds.d4422 = temp * f442 * g.g422;
    temp1 = temp1 * aonv;
    temp = temp1 * kRoot52;
    ds.d5220 = temp * f522 * g.g520;
    ds.d5232 = temp * f523 * g.g532;
    temp = 2.0 * temp1 * kRoot54;
    ds.d5421 = temp * f542 * g.g521;
    ds.d5433 = temp * f543 * g.g533;

    const double theta = std::fmod(p.gsto, kTwoPi);
    // The angle is mean anomaly plus twice the node minus twice the sidereal angle.
    // apply_deep_space_secular undoes exactly this combination, so the two must change together.
    ds.xlamo = std::fmod(p.mo + p.nodeo + p.nodeo - theta - theta, kTwoPi);
    // p.no is taken out because resonance_rates adds the integrated mean motion back. At epoch the
    // two cancel, leaving the full drift of the angle.
    ds.xfact = p.mdot + ds.dmdt + 2.0 * (p.nodedot + ds.dnodt - kEarthRotation) - p.no;
}

void init_synchronous(Propagator& p, double cosim, double sinim, double aonv, double xpidot) {
    DeepSpace& ds = p.ds;
    const double emsq = p.ecco * p.ecco;
    const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
    const double g310 = 1.0 + 2.0 * emsq;
    const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
    const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
    const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
    double f330 = 1.0 + cosim;
    f330 = 1.875 * f330 * f330 * f330;
    // This local del1 is the factor common to all three terms, not the field ds.del1, which is
    // that factor times its own f, g and coefficient.
    const double del1 = 3.0 * p.no * p.no * aonv * aonv;
    // The leading 2 here and 3 in del3 match the multiples of the angle at which resonance_rates
    // evaluates these terms.
    ds.del2 = 2.0 * del1 * f220 * g200 * kQ22;
    ds.del3 = 3.0 * del1 * f330 * g300 * kQ33 * aonv;
    ds.del1 = del1 * f311 * g310 * kQ31 * aonv;

    const double theta = std::fmod(p.gsto, kTwoPi);
    // Unlike the half-day angle, this one contains the perigee and counts the node and sidereal
    // angle once. That is why domdt appears in xfact below.
    ds.xlamo = std::fmod(p.mo + p.nodeo + p.argpo - theta, kTwoPi);
    ds.xfact = p.mdot + xpidot - kEarthRotation + ds.dmdt + ds.domdt + ds.dnodt - p.no;
}

// Rates of the resonance angle and mean motion at one integrator node.
struct ResonanceRates {
    // xndt is the rate of the mean motion, xldot the rate of the resonance angle, and xnddt the
    // rate of xndt, all per minute.
    double xndt, xldot, xnddt;
};

// Evaluates the derivatives at one node without changing anything. atime, in minutes from epoch,
// matters only to the half-day branch, where the perigee has to be moved to the node's time.
ResonanceRates resonance_rates(const Propagator& p, double xli, double xni, double atime) {
    const DeepSpace& d = p.ds;
    ResonanceRates r{};
    if (d.resonance == Resonance::synchronous) {
        r.xndt = d.del1 * std::sin(xli - kFasx2) + d.del2 * std::sin(2.0 * (xli - kFasx4)) +
                 d.del3 * std::sin(3.0 * (xli - kFasx6));
        r.xldot = xni + d.xfact;
        r.xnddt = d.del1 * std::cos(xli - kFasx2) + 2.0 * d.del2 * std::cos(2.0 * (xli - kFasx4)) +
                  3.0 * d.del3 * std::cos(3.0 * (xli - kFasx6));
        // Chain rule: the cosine sum is the derivative of xndt by the angle, and multiplying by
        // the angle's own rate turns it into a derivative by time.
        r.xnddt = r.xnddt * r.xldot;
        return r;
    }
    const double xomi = p.argpo + p.argpdot * atime;
    const double x2omi = xomi + xomi;
    const double x2li = xli + xli;
    r.xndt = d.d2201 * std::sin(x2omi + xli - kG22) + d.d2211 * std::sin(xli - kG22) +
             d.d3210 * std::sin(xomi + xli - kG32) + d.d3222 * std::sin(-xomi + xli - kG32) +
             d.d4410 * std::sin(x2omi + x2li - kG44) + d.d4422 * std::sin(x2li - kG44) +
             d.d5220 * std::sin(xomi + xli - kG52) + d.d5232 * std::sin(-xomi + xli - kG52) +
             d.d5421 * std::sin(xomi + x2li - kG54) + d.d5433 * std::sin(-xomi + x2li - kG54);
    r.xldot = xni + d.xfact;
    // Terms in x2li are grouped under the factor 2 that differentiating by xli brings out; the
    // others have a factor of 1.
    r.xnddt = d.d2201 * std::cos(x2omi + xli - kG22) + d.d2211 * std::cos(xli - kG22) +
              d.d3210 * std::cos(xomi + xli - kG32) + d.d3222 * std::cos(-xomi + xli - kG32) +
              d.d5220 * std::cos(xomi + xli - kG52) + d.d5232 * std::cos(-xomi + xli - kG52) +
              2.0 * (d.d4410 * std::cos(x2omi + x2li - kG44) + d.d4422 * std::cos(x2li - kG44) +
                     d.d5421 * std::cos(xomi + x2li - kG54) +
                     d.d5433 * std::cos(-xomi + x2li - kG54));
    r.xnddt = r.xnddt * r.xldot;
    return r;
}

}  // namespace

void init_resonance(Propagator& p, double xpidot) {
    DeepSpace& ds = p.ds;
    const double nm = p.no;
    const double em = p.ecco;
    ds.resonance = Resonance::none;
    // The limits correspond to periods between 1200 and 1800 minutes, both ends excluded: 2 pi /
    // 0.0052359877 is 1200.
    if (nm < 0.0052359877 && nm > 0.0034906585) ds.resonance = Resonance::synchronous;
    // Periods of about 680 to 761 minutes, and only for eccentric orbits; a near-circular 12-hour
    // orbit stays at none. This range does not overlap the synchronous one, so the order of the
    // two tests is irrelevant.
    if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) ds.resonance = Resonance::half_day;
    if (ds.resonance == Resonance::none) return;

    const double cosim = std::cos(p.inclo);
    const double sinim = std::sin(p.inclo);
    // By Kepler's third law this is the reciprocal of the semi-major axis in earth radii.
    const double aonv = std::pow(nm / p.gravity.xke, 2.0 / 3.0);
    if (ds.resonance == Resonance::half_day)
        init_half_day(p, cosim, sinim, aonv);
    else
        init_synchronous(p, cosim, sinim, aonv, xpidot);
}

void apply_deep_space_secular(const Propagator& p, double t, MeanElements& m) {
    const DeepSpace& d = p.ds;
    // The sidereal angle at t, not at epoch, because it converts the integrated angle back to a
    // mean anomaly at t.
    const double theta = std::fmod(p.gsto + t * kEarthRotation, kTwoPi);
    m.em = m.em + d.dedt * t;
    m.inclm = m.inclm + d.didt * t;
    m.argpm = m.argpm + d.domdt * t;
    m.nodem = m.nodem + d.dnodt * t;
    m.mm = m.mm + d.dmdt * t;
    if (d.resonance == Resonance::none) return;

    // Euler-Maclaurin steps of 720 minutes from epoch towards t, then a Taylor step for the rest.
    // Starting from epoch every time keeps propagate() free of state; the steps are the same
    // ones an incremental integrator would take, so the result is too.
    if (!(std::fabs(t) <= kMaxIntegrationMinutes)) {
        // Too far to integrate (an infinite time would never end, a huge one would take hours):
        // give a position that is not a number, as a NaN time does.
        m.mm = m.nm = std::nan("");
        return;
    }
    // A t of zero picks the backward step, but the loop then ends at its first test with ft = 0.
    const double delt = t > 0.0 ? kStep : -kStep;
    double atime = 0.0;
    double xni = p.no;
    double xli = d.xlamo;
    ResonanceRates r{};
    double ft = 0.0;
    // Rates are computed before the exit test because the closing Taylor step needs those of the
    // last node. For t = 1500 the nodes are 0, 720 and 1440, leaving ft = 60; for t = -1500 ft is
    // -60.
    for (;;) {
        r = resonance_rates(p, xli, xni, atime);
        if (!(std::fabs(t - atime) >= kStep)) {
            ft = t - atime;
            break;
        }
        // Both updates use the rates held in r from the old node, so r must not be refreshed
        // between them.
        xli = xli + r.xldot * delt + r.xndt * kHalfStepSquared;
        xni = xni + r.xndt * delt + r.xnddt * kHalfStepSquared;
        atime = atime + delt;
    }

    const double nm = xni + r.xndt * ft + r.xnddt * ft * ft * 0.5;
    const double xl = xli + r.xldot * ft + r.xndt * ft * ft * 0.5;
    // Inverts the definition of xlamo for the matching resonance. m.nodem and m.argpm must already
    // hold their lunar-solar drift from above.
    if (d.resonance == Resonance::synchronous)
        m.mm = xl - m.nodem - m.argpm + theta;
    else
        m.mm = xl - 2.0 * m.nodem + 2.0 * theta;
    const double dndt = nm - p.no;
    m.nm = p.no + dndt;
}

}  // namespace corvane::sgp4
