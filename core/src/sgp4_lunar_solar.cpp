// Lunar-solar perturbations of the deep-space theory: the set-up at epoch and the
// long-period periodics applied at every step.

#include <cmath>

#include "sgp4_state.hpp"

namespace corvane::sgp4 {
namespace {

// Mean motions of the sun and moon (rad/min) and their orbit eccentricities.
constexpr double kSunMeanMotion = 1.19459e-5;
constexpr double kMoonMeanMotion = 1.5835218e-4;
constexpr double kSunEccentricity = 0.01675;
constexpr double kMoonEccentricity = 0.05490;

// Where a perturbing body's orbit lies: its argument of perigee, inclination and node as
// cosines and sines, against the equator and the satellite's node, plus its strength.
struct BodyOrbit {
    // The node angle h is the satellite's node minus the body's, not the reverse, so a body whose
    // node is at zero, as the sun's is here, takes the satellite's node unchanged.
    double cos_g, sin_g;
    double cos_i, sin_i;
    double cos_h, sin_h;
    double strength;
};

struct SatelliteOrbit {
    double cos_i, sin_i;
    double cos_w, sin_w;  // argument of perigee
    double e, e2, beta2, beta;
    // Built from the recovered mean motion in rad/min, so inverse_n must be taken after that
    // recovery.
    double inverse_n;
};

// Projects the body's perigee direction and the direction 90 degrees ahead of it onto the
// satellite's axes. a1, a2, a5 are the first direction along the satellite's node, across it in
// the orbit plane, and along the orbit normal; a3, a4, a6 are the second. The z and s terms built
// from these feed both the periodics and the secular rates.
BodyTerms body_terms(const BodyOrbit& b, const SatelliteOrbit& o) {
    const double a1 = b.cos_g * b.cos_h + b.sin_g * b.cos_i * b.sin_h;
    const double a3 = -b.sin_g * b.cos_h + b.cos_g * b.cos_i * b.sin_h;
    const double a7 = -b.cos_g * b.sin_h + b.sin_g * b.cos_i * b.cos_h;
    const double a8 = b.sin_g * b.sin_i;
    const double a9 = b.sin_g * b.sin_h + b.cos_g * b.cos_i * b.cos_h;
    const double a10 = b.cos_g * b.sin_i;
    const double a2 = o.cos_i * a7 + o.sin_i * a8;
    const double a4 = o.cos_i * a9 + o.sin_i * a10;
    const double a5 = -o.sin_i * a7 + o.cos_i * a8;
    const double a6 = -o.sin_i * a9 + o.cos_i * a10;

    // A turn by the argument of perigee: x1 and x2 lie along the satellite's perigee, x3 and x4
    // are 90 degrees ahead of it.
    const double x1 = a1 * o.cos_w + a2 * o.sin_w;
    const double x2 = a3 * o.cos_w + a4 * o.sin_w;
    const double x3 = -a1 * o.sin_w + a2 * o.cos_w;
    const double x4 = -a3 * o.sin_w + a4 * o.cos_w;
    const double x5 = a5 * o.sin_w;
    const double x6 = a6 * o.sin_w;
    const double x7 = a5 * o.cos_w;
    const double x8 = a6 * o.cos_w;

    BodyTerms t{};
    t.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    t.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    t.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    t.z1 = 3.0 * (a1 * a1 + a2 * a2) + t.z31 * o.e2;
    t.z2 = 6.0 * (a1 * a3 + a2 * a4) + t.z32 * o.e2;
    t.z3 = 3.0 * (a3 * a3 + a4 * a4) + t.z33 * o.e2;
    t.z11 = -6.0 * a1 * a5 + o.e2 * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    t.z12 = -6.0 * (a1 * a6 + a3 * a5) +
            o.e2 * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    t.z13 = -6.0 * a3 * a6 + o.e2 * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    t.z21 = 6.0 * a2 * a5 + o.e2 * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    t.z22 = 6.0 * (a4 * a5 + a2 * a6) +
            o.e2 * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    t.z23 = 6.0 * a4 * a6 + o.e2 * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    // z1, z2 and z3 are rewritten from their own earlier values, so these lines must follow the
    // first assignments and run once.
    t.z1 = t.z1 + t.z1 + o.beta2 * t.z31;
    t.z2 = t.z2 + t.z2 + o.beta2 * t.z32;
    t.z3 = t.z3 + t.z3 + o.beta2 * t.z33;
    t.s3 = b.strength * o.inverse_n;
    // The division is finite because initialisation refuses eccentricities of 1 and above. s1
    // carries a factor e, so a circular orbit gets no eccentricity change from either body.
    t.s2 = -0.5 * t.s3 / o.beta;
    t.s4 = t.s3 * o.beta;
    t.s1 = -15.0 * o.e * t.s4;
    t.s5 = x1 * x3 + x2 * x4;
    t.s6 = x2 * x3 + x1 * x4;
    t.s7 = x2 * x4 - x1 * x3;
    return t;
}

// The suffix tells which factor body_offsets applies: 2 goes with f2, 3 with f3 and 4 with the
// sine of the body's anomaly. The parameter e2 is the satellite's squared eccentricity, unrelated
// to the coefficient p.e2.
BodyPeriodics body_periodics(const BodyTerms& t, double e2, double body_eccentricity) {
    BodyPeriodics p{};
    p.e2 = 2.0 * t.s1 * t.s6;
    p.e3 = 2.0 * t.s1 * t.s7;
    p.i2 = 2.0 * t.s2 * t.z12;
    p.i3 = 2.0 * t.s2 * (t.z13 - t.z11);
    p.l2 = -2.0 * t.s3 * t.z2;
    p.l3 = -2.0 * t.s3 * (t.z3 - t.z1);
    p.l4 = -2.0 * t.s3 * (-21.0 - 9.0 * e2) * body_eccentricity;
    p.gh2 = 2.0 * t.s4 * t.z32;
    p.gh3 = 2.0 * t.s4 * (t.z33 - t.z31);
    p.gh4 = -18.0 * t.s4 * body_eccentricity;
    p.h2 = -2.0 * t.s2 * t.z22;
    p.h3 = -2.0 * t.s2 * (t.z23 - t.z21);
    return p;
}

// Secular rates one body causes in e, i, M, perigee-plus-node and node.
struct BodyRates {
    double e, i, m, gh, h;
};

BodyRates body_rates(const BodyTerms& t, double e2, double body_mean_motion) {
    // Positional, so the order must match BodyRates. The last value still lacks its division by
    // the sine of the inclination, which the caller makes.
    return {
        t.s1 * body_mean_motion * t.s5,
        t.s2 * body_mean_motion * (t.z11 + t.z13),
        -body_mean_motion * t.s3 * (t.z1 + t.z3 - 14.0 - 6.0 * e2),
        t.s4 * body_mean_motion * (t.z31 + t.z33 - 6.0),
        -body_mean_motion * t.s2 * (t.z21 + t.z23),
    };
}

// The periodic terms of one body at time t: (e, i, l, gh, h).
struct BodyOffsets {
    double e, i, l, gh, h;
};

BodyOffsets body_offsets(const BodyPeriodics& p, double mean_anomaly, double body_eccentricity) {
    // First-order equation of the centre, turning mean into true anomaly: for the moon at a mean
    // anomaly of 1.5708 rad it adds 0.1098, giving 1.6806.
    const double zf = mean_anomaly + 2.0 * body_eccentricity * std::sin(mean_anomaly);
    const double sinzf = std::sin(zf);
    // f2 equals -cos(2 zf)/4 and f3 equals -sin(2 zf)/4, so these terms repeat twice per
    // revolution of the body, while the sinzf terms repeat once.
    const double f2 = 0.5 * sinzf * sinzf - 0.25;
    const double f3 = -0.5 * sinzf * std::cos(zf);
    return {
        p.e2 * f2 + p.e3 * f3,
        p.i2 * f2 + p.i3 * f3,
        p.l2 * f2 + p.l3 * f3 + p.l4 * sinzf,
        p.gh2 * f2 + p.gh3 * f3 + p.gh4 * sinzf,
        p.h2 * f2 + p.h3 * f3,
    };
}

// Rates of equatorial orbits lose their node term: the node is undefined there.
bool nearly_equatorial(double inclination) {
    // The limits are 3 and 177 degrees, so retrograde equatorial orbits count too.
    return inclination < 5.2359877e-2 || inclination > kPi - 5.2359877e-2;
}

}  // namespace

// Fills p.ds from the epoch elements. It needs the recovered mean motion in p.no, so it runs after
// the near-earth set-up; xpidot is merely passed on to the resonance set-up.
void init_lunar_solar(Propagator& p, double epoch_1950, double xpidot) {
    SatelliteOrbit o{};
    o.cos_i = std::cos(p.inclo);
    o.sin_i = std::sin(p.inclo);
    o.cos_w = std::cos(p.argpo);
    o.sin_w = std::sin(p.argpo);
    o.e = p.ecco;
    o.e2 = o.e * o.e;
    o.beta2 = 1.0 - o.e2;
    o.beta = std::sqrt(o.beta2);
    o.inverse_n = 1.0 / p.no;
    const double snodm = std::sin(p.nodeo);
    const double cnodm = std::cos(p.nodeo);

    // The moon's node and mean longitude at epoch, in days from 1900 January 0.5.
    const double day = epoch_1950 + 18261.5;
    const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, kTwoPi);
    const double stem = std::sin(xnodce);
    const double ctem = std::cos(xnodce);
    // The cosine stays between about 0.878 and 0.949, so zsinil is at least about 0.31 and the
    // divisions by it below are well defined.
    const double zcosil = 0.91375164 - 0.03568096 * ctem;
    const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
    const double zsinhl = 0.089683511 * stem / zsinil;
    // The positive root is right because zsinhl stays below 0.29 in size, keeping this node within
    // a quarter turn of zero.
    const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
    const double gam = 5.8351514 + 0.0019443680 * day;
    double zx = 0.39785416 * stem / zsinil;
    const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
    zx = std::atan2(zx, zy);
    // From here zx is the moon's argument of perigee against the equator; atan2 above kept its
    // quadrant.
    zx = gam + zx - xnodce;

    const BodyOrbit sun{0.1945905, -0.98088458, 0.91744867, 0.39785416, cnodm, snodm, 2.9864797e-6};
    const BodyOrbit moon{std::cos(zx),
                         std::sin(zx),
                         zcosil,
                         zsinil,
                         zcoshl * cnodm + zsinhl * snodm,
                         snodm * zcoshl - cnodm * zsinhl,
                         4.7968065e-7};
    const BodyTerms st = body_terms(sun, o);
    const BodyTerms mt = body_terms(moon, o);

    DeepSpace& ds = p.ds;
    // Mean longitude minus the longitude of perigee, gam. The net rate, 0.2299715 - 0.0019444 =
    // 0.2280271 rad/day, is kMoonMeanMotion times 1440, so epoch and later steps agree.
    ds.moon_mean_anomaly_at_epoch = std::fmod(4.7199672 + 0.22997150 * day - gam, kTwoPi);
    ds.sun_mean_anomaly_at_epoch = std::fmod(6.2565837 + 0.017201977 * day, kTwoPi);
    ds.sun = body_periodics(st, o.e2, kSunEccentricity);
    ds.moon = body_periodics(mt, o.e2, kMoonEccentricity);

    const BodyRates sr = body_rates(st, o.e2, kSunMeanMotion);
    const BodyRates mr = body_rates(mt, o.e2, kMoonMeanMotion);
    const bool equatorial = nearly_equatorial(p.inclo);
    double shs = equatorial ? 0.0 : sr.h;
    // Guards an exactly zero inclination. Near 180 degrees the computed sine may be tiny but
    // nonzero; the numerator is already zero there.
    if (o.sin_i != 0.0) shs = shs / o.sin_i;
    const double sgs = sr.gh - o.cos_i * shs;
    const double shll = equatorial ? 0.0 : mr.h;

    ds.dedt = sr.e + mr.e;
    ds.didt = sr.i + mr.i;
    ds.dmdt = sr.m + mr.m;
    // Subtracting cos i times the node rate leaves the perigee's own rate. The sun's share is
    // removed in sgs, the moon's in the branch below.
    ds.domdt = sgs + mr.gh;
    ds.dnodt = shs;
    if (o.sin_i != 0.0) {
        ds.domdt = ds.domdt - o.cos_i / o.sin_i * shll;
        ds.dnodt = ds.dnodt + shll / o.sin_i;
    }

    init_resonance(p, xpidot);
}

// Changes e in place and keeps nothing between calls, so times may come in any order. The
// eccentricity can leave [0, 1] and the inclination can turn negative here; propagate handles both
// afterwards.
void apply_lunar_solar_periodics(const Propagator& p, double t, PeriodicElements& e) {
    const DeepSpace& ds = p.ds;
    const BodyOffsets s = body_offsets(ds.sun, ds.sun_mean_anomaly_at_epoch + kSunMeanMotion * t,
                                       kSunEccentricity);
    const BodyOffsets m = body_offsets(ds.moon, ds.moon_mean_anomaly_at_epoch + kMoonMeanMotion * t,
                                       kMoonEccentricity);
    const double pe = s.e + m.e;
    const double pinc = s.i + m.i;
    const double pl = s.l + m.l;
    double pgh = s.gh + m.gh;
    double ph = s.h + m.h;

    // Updated before the branch, so the perturbed inclination picks the form: 0.1999 rad plus
    // 0.0002 goes the direct way.
    e.inclp = e.inclp + pinc;
    e.ep = e.ep + pe;
    const double sinip = std::sin(e.inclp);
    const double cosip = std::cos(e.inclp);

    // Above 0.2 rad the periodics apply directly; below, the Lyddane form avoids dividing
    // by a small sine of the inclination.
    if (e.inclp >= 0.2) {
        // ph becomes the node shift first, since the perigee correction on the next line uses it.
        ph = ph / sinip;
        pgh = pgh - cosip * ph;
        e.argpp = e.argpp + pgh;
        e.nodep = e.nodep + ph;
        e.mp = e.mp + pl;
        return;
    }

    const double sinop = std::sin(e.nodep);
    const double cosop = std::cos(e.nodep);
    double alfdp = sinip * sinop;
    double betdp = sinip * cosop;
    // First-order changes of sin i sin(node) and sin i cos(node). ph already contains the factor
    // sin i, so nothing is divided by it.
    const double dalf = ph * cosop + pinc * cosip * sinop;
    const double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp = alfdp + dalf;
    betdp = betdp + dbet;
    e.nodep = std::fmod(e.nodep, kTwoPi);
    if (e.nodep < 0.0 && p.mode == Mode::afspc) e.nodep = e.nodep + kTwoPi;
    // The node enters multiplied by cos i, so a whole extra turn would change this sum; hence the
    // reduction above.
    double xls = e.mp + e.argpp + cosip * e.nodep;
    const double dls = pl + pgh - pinc * e.nodep * sinip;
    xls = xls + dls;
    const double xnoh = e.nodep;
    e.nodep = std::atan2(alfdp, betdp);
    if (e.nodep < 0.0 && p.mode == Mode::afspc) e.nodep = e.nodep + kTwoPi;
    // Keep the new node on the same turn as the old one.
    if (std::fabs(xnoh - e.nodep) > kPi) {
        // For example, an old node of 3.10 and a new one of -3.13 differ by 6.23, so a turn is
        // added, giving 3.153.
        if (e.nodep < xnoh)
            e.nodep = e.nodep + kTwoPi;
        else
            e.nodep = e.nodep - kTwoPi;
    }
    e.mp = e.mp + pl;
    // Perigee takes what remains of the sum, so the new anomaly and node must be set first. A
    // shift between node and perigee then largely cancels in the satellite's position.
    e.argpp = xls - e.mp - cosip * e.nodep;
}

}  // namespace corvane::sgp4
