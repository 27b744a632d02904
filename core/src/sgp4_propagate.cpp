// One propagation step: secular and drag updates, lunar-solar terms for deep space,
// Kepler's equation, short-period corrections, and the TEME position and velocity.

#include <cmath>

#include "sgp4_state.hpp"

namespace corvane::sgp4 {
namespace {

Error step_error(int code) {
    switch (code) {
        case 1: return {1, "mean eccentricity out of range"};
        case 2: return {2, "mean motion is not positive"};
        case 3: return {3, "perturbed eccentricity out of range"};
        case 4: return {4, "semi-latus rectum is negative"};
        case 5: return {5, "epoch elements are sub-orbital"};
        case 6: return {6, "satellite has decayed"};
        default: return {7, "elements give no finite state"};
    }
}

struct SinCos {
    double sin, cos;
};

// Sine and cosine of (angle + delta) from those of angle. The short-period corrections are
// small angles (below 1e-3 rad outside extreme orbits), where two terms of each series are
// exact to double precision and much cheaper than a library call.
SinCos add_angle(double sin_angle, double cos_angle, double delta) {
    double sd = 0.0;
    double cd = 0.0;
    if (std::fabs(delta) < 1.0e-2) {
        const double d2 = delta * delta;
        sd = delta * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0));
        cd = 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0);
    } else {
        sd = std::sin(delta);
        cd = std::cos(delta);
    }
    return {sin_angle * cd + cos_angle * sd, cos_angle * cd - sin_angle * sd};
}

}  // namespace

Result<StateVector, Error> Satellite::propagate(double t) const {
    const Propagator& p = *state_;
    const GravityModel& g = p.gravity;

    // Secular gravity and atmospheric drag.
    const double xmdf = p.mo + p.mdot * t;
    const double argpdf = p.argpo + p.argpdot * t;
    const double nodedf = p.nodeo + p.nodedot * t;
    const double t2 = t * t;
    MeanElements m{p.ecco, argpdf, p.inclo, xmdf, nodedf + p.nodecf * t2, p.no};
    double tempa = 1.0 - p.cc1 * t;
    double tempe = p.bstar * p.cc4 * t;
    double templ = p.t2cof * t2;
    if (!p.simple_drag) {
        const double delomg = p.omgcof * t;
        const double delmtemp = 1.0 + p.eta * std::cos(xmdf);
        const double delm = p.xmcof * (delmtemp * delmtemp * delmtemp - p.delmo);
        const double temp = delomg + delm;
        m.mm = xmdf + temp;
        m.argpm = argpdf - temp;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa = tempa - p.d2 * t2 - p.d3 * t3 - p.d4 * t4;
        tempe = tempe + p.bstar * p.cc5 * (std::sin(m.mm) - p.sinmao);
        templ = templ + p.t3cof * t3 + t4 * (p.t4cof + t * p.t5cof);
    }

    double am = 0.0;
    if (p.deep_space) {
        apply_deep_space_secular(p, t, m);
        if (m.nm <= 0.0) return fail(step_error(2));
        am = std::pow(g.xke / m.nm, 2.0 / 3.0) * tempa * tempa;
    } else {
        // The mean motion does not change here, so its semi-major axis was computed once.
        am = p.ao_no * tempa * tempa;
    }
    const double nm = g.xke / std::pow(am, 1.5);
    double em = m.em - tempe;
    if (em >= 1.0 || em < -0.001) return fail(step_error(1));
    // A floor keeps the perigee direction defined.
    if (em < 1.0e-6) em = 1.0e-6;
    double mm = m.mm + p.no * templ;
    double xlm = mm + m.argpm + m.nodem;
    const double nodem = std::fmod(m.nodem, kTwoPi);
    const double argpm = std::fmod(m.argpm, kTwoPi);
    xlm = std::fmod(xlm, kTwoPi);
    mm = std::fmod(xlm - argpm - nodem, kTwoPi);

    PeriodicElements e{em, m.inclm, nodem, argpm, mm};
    double aycof = p.aycof;
    double xlcof = p.xlcof;
    double con41 = p.con41;
    double x1mth2 = p.x1mth2;
    double x7thm1 = p.x7thm1;
    double sinip = 0.0;
    double cosip = 0.0;
    if (p.deep_space) {
        apply_lunar_solar_periodics(p, t, e);
        if (e.inclp < 0.0) {
            e.inclp = -e.inclp;
            e.nodep = e.nodep + kPi;
            e.argpp = e.argpp - kPi;
        }
        if (e.ep < 0.0 || e.ep > 1.0) return fail(step_error(3));
        sinip = std::sin(e.inclp);
        cosip = std::cos(e.inclp);
        aycof = -0.5 * p.j3oj2 * sinip;
        const double one_plus_cos = std::fabs(cosip + 1.0) > 1.5e-12 ? 1.0 + cosip : 1.5e-12;
        xlcof = -0.25 * p.j3oj2 * sinip * (3.0 + 5.0 * cosip) / one_plus_cos;
        const double cosisq = cosip * cosip;
        con41 = 3.0 * cosisq - 1.0;
        x1mth2 = 1.0 - cosisq;
        x7thm1 = 7.0 * cosisq - 1.0;
    } else {
        sinip = p.sinio;
        cosip = p.cosio;
    }

    // Long-period periodics, in the equinoctial-like (axn, ayn) form.
    const double axnl = e.ep * std::cos(e.argpp);
    double temp = 1.0 / (am * (1.0 - e.ep * e.ep));
    const double aynl = e.ep * std::sin(e.argpp) + temp * aycof;
    const double xl = e.mp + e.argpp + e.nodep + temp * xlcof * axnl;

    // Kepler's equation in those variables; Newton steps clamped to 0.95 rad. Once the steps
    // are small, the sine and cosine follow each step by the small-angle sum.
    const double u = std::fmod(xl - e.nodep, kTwoPi);
    double eo1 = u;
    double tem5 = 9999.9;
    double sineo1 = std::sin(eo1);
    double coseo1 = std::cos(eo1);
    for (int ktr = 1; std::fabs(tem5) >= 1.0e-12 && ktr <= 10; ++ktr) {
        if (ktr > 1) {
            const SinCos sc = std::fabs(tem5) < 1.0e-2 ? add_angle(sineo1, coseo1, tem5)
                                                       : SinCos{std::sin(eo1), std::cos(eo1)};
            sineo1 = sc.sin;
            coseo1 = sc.cos;
        }
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        eo1 = eo1 + tem5;
    }

    // Short-period preliminaries.
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1.0 - el2);
    if (pl < 0.0) return fail(step_error(4));
    const double rl = am * (1.0 - ecose);
    const double rdotl = std::sqrt(am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * g.j2 * temp;
    const double temp2 = temp1 * temp;

    // Short-period periodics.
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
    const double xnode = e.nodep + 1.5 * temp2 * cosip * sin2u;
    const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / g.xke;
    const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / g.xke;

    // Orientation vectors.
    // (cosu, sinu) is a unit vector up to rounding; the argument of latitude and the
    // inclination each move by a small correction.
    const double unit = std::sqrt(sinu * sinu + cosu * cosu);
    const SinCos u_corrected =
        add_angle(sinu / unit, cosu / unit, -0.25 * temp2 * x7thm1 * sin2u);
    const SinCos i_corrected = add_angle(sinip, cosip, 1.5 * temp2 * cosip * sinip * cos2u);
    const double sinsu = u_corrected.sin;
    const double cossu = u_corrected.cos;
    const double snod = std::sin(xnode);
    const double cnod = std::cos(xnode);
    const double sini = i_corrected.sin;
    const double cosi = i_corrected.cos;
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    const double ux = xmx * sinsu + cnod * cossu;
    const double uy = xmy * sinsu + snod * cossu;
    const double uz = sini * sinsu;
    const double vx = xmx * cossu - cnod * sinsu;
    const double vy = xmy * cossu - snod * sinsu;
    const double vz = sini * cossu;

    // Below one earth radius the satellite has come down.
    if (mrt < 1.0) return fail(step_error(kDecayedCode));

    const double radius = g.radius_km;
    const double vkmpersec = radius * g.xke / 60.0;
    StateVector s;
    s.position_km = {(mrt * ux) * radius, (mrt * uy) * radius, (mrt * uz) * radius};
    s.velocity_km_s = {(mvt * ux + rvdot * vx) * vkmpersec, (mvt * uy + rvdot * vy) * vkmpersec,
                       (mvt * uz + rvdot * vz) * vkmpersec};
    // Absurd but finite elements (a mean motion of 1e140 rev/day, say) overflow the theory
    // into NaN, which passes every range check above.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s.position_km[i]) || !std::isfinite(s.velocity_km_s[i]))
            return fail(step_error(7));
    return s;
}

Satellite::Satellite(Propagator* state) : state_(state) {}

Satellite::Satellite(const Satellite& other)
    : state_(other.state_ ? new Propagator(*other.state_) : nullptr) {}

Satellite& Satellite::operator=(const Satellite& other) {
    if (this == &other) return *this;
    if (!other.state_) {
        delete state_;
        state_ = nullptr;
    } else if (state_) {
        *state_ = *other.state_;
    } else {
        state_ = new Propagator(*other.state_);
    }
    return *this;
}

Satellite::Satellite(Satellite&& other) noexcept : state_(other.state_) { other.state_ = nullptr; }

Satellite& Satellite::operator=(Satellite&& other) noexcept {
    if (this != &other) {
        delete state_;
        state_ = other.state_;
        other.state_ = nullptr;
    }
    return *this;
}

Satellite::~Satellite() { delete state_; }

}  // namespace corvane::sgp4
