// Initialisation of the propagator from an element set: epoch, recovered mean motion,
// secular gravity and drag coefficients, and the deep-space set-up for long periods.

#include <cmath>
#include <memory>

#include "sgp4_state.hpp"

namespace corvane::sgp4 {
namespace {

constexpr double kDegToRad = kPi / 180.0;
constexpr double kMinutesPerDay = 1440.0;
// Julian Date of 1949-12-31 00:00 UT, the origin of the theory's epoch.
constexpr double kJd1950 = 2433281.5;

// Julian Date of the element epoch from the two-digit year and fractional day of year, by the
// same steps as the reference implementation (calendar fields, then a Julian Date), so that
// the deep-space terms see the very same epoch as its test vectors.
double epoch_jd(int two_digit_year, double day_of_year) {
    const int year = two_digit_year < 57 ? two_digit_year + 2000 : two_digit_year + 1900;
    int month_length[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year % 4 == 0) month_length[2] = 29;

    const int whole_day = static_cast<int>(std::floor(day_of_year));
    int month = 1;
    int days_before = 0;
    while (whole_day > days_before + month_length[month] && month < 12) {
        days_before += month_length[month];
        ++month;
    }
    const int day = whole_day - days_before;
    double temp = (day_of_year - whole_day) * 24.0;
    const int hour = static_cast<int>(std::floor(temp));
    temp = (temp - hour) * 60.0;
    const int minute = static_cast<int>(std::floor(temp));
    const double second = (temp - minute) * 60.0;

    return 367.0 * year - std::floor((7 * (year + std::floor((month + 9) / 12.0))) * 0.25) +
           std::floor(275 * month / 9.0) + day + 1721013.5 +
           ((second / 60.0 + minute) / 60.0 + hour) / 24.0;
}

// Greenwich mean sidereal angle, rad, of a UT1 Julian Date (IAU 1982 expression).
double greenwich_sidereal_rad(double jd_ut1) {
    const double tut1 = (jd_ut1 - 2451545.0) / 36525.0;
    double seconds = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                     (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;
    // 240 seconds of time per degree.
    double angle = std::fmod(seconds * kDegToRad / 240.0, kTwoPi);
    if (angle < 0.0) angle += kTwoPi;
    return angle;
}

// The sidereal angle as the older operational software computes it, from days since 1970.
double afspc_sidereal_rad(double epoch_1950) {
    const double ts70 = epoch_1950 - 7305.0;
    const double ds70 = std::floor(ts70 + 1.0e-8);
    const double tfrac = ts70 - ds70;
    const double c1 = 1.72027916940703639e-2;
    const double thgr70 = 1.7321343856509374;
    const double fk5r = 5.07551419432269442e-15;
    const double c1p2p = c1 + kTwoPi;
    double angle = std::fmod(thgr70 + c1 * ds70 + c1p2p * tfrac + ts70 * ts70 * fk5r, kTwoPi);
    if (angle < 0.0) angle += kTwoPi;
    return angle;
}

Error init_error(int code, const char* text) { return Error{code, text}; }

// Quantities of the epoch orbit that several set-up steps share.
struct EpochOrbit {
    double eccsq, omeosq, rteosq;
    double cosio, cosio2, sinio;
    double ao, posq, rp;
    double con42;
};

// Recovers the Brouwer mean motion and semi-major axis from the element set's (Kozai) mean
// motion, and sets the sidereal angle at epoch.
EpochOrbit recover_mean_motion(Propagator& p, double epoch_1950) {
    const double x2o3 = 2.0 / 3.0;
    const GravityModel& g = p.gravity;
    EpochOrbit o{};
    o.eccsq = p.ecco * p.ecco;
    o.omeosq = 1.0 - o.eccsq;
    o.rteosq = std::sqrt(o.omeosq);
    o.cosio = std::cos(p.inclo);
    o.cosio2 = o.cosio * o.cosio;

    const double ak = std::pow(g.xke / p.no, x2o3);
    const double d1 = 0.75 * g.j2 * (3.0 * o.cosio2 - 1.0) / (o.rteosq * o.omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    p.no = p.no / (1.0 + del);

    o.ao = std::pow(g.xke / p.no, x2o3);
    o.sinio = std::sin(p.inclo);
    const double po = o.ao * o.omeosq;
    o.con42 = 1.0 - 5.0 * o.cosio2;
    p.con41 = -o.con42 - o.cosio2 - o.cosio2;
    o.posq = po * po;
    o.rp = o.ao * (1.0 - p.ecco);

    p.gsto = p.mode == Mode::afspc ? afspc_sidereal_rad(epoch_1950)
                                   : greenwich_sidereal_rad(epoch_1950 + kJd1950);
    return o;
}

// Secular rates from J2 and J4, drag coefficients, and the higher drag terms of low orbits.
// Returns the rate of perigee plus node, which the synchronous resonance needs.
double init_near_earth(Propagator& p, const EpochOrbit& o) {
    const double x2o3 = 2.0 / 3.0;
    const GravityModel& g = p.gravity;
    const double radius = g.radius_km;

    // Perigee below 220 km: the higher-order drag terms are not worth their cost.
    p.simple_drag = o.rp < 220.0 / radius + 1.0;

    // Atmospheric density parameter s and (q0 - s)^4, lowered for perigees below 156 km.
    double sfour = 78.0 / radius + 1.0;
    const double qzms2ttemp = (120.0 - 78.0) / radius;
    double qzms24 = qzms2ttemp * qzms2ttemp * qzms2ttemp * qzms2ttemp;
    const double perige = (o.rp - 1.0) * radius;
    if (perige < 156.0) {
        sfour = perige - 78.0;
        if (perige < 98.0) sfour = 20.0;
        const double qzms24temp = (120.0 - sfour) / radius;
        qzms24 = qzms24temp * qzms24temp * qzms24temp * qzms24temp;
        sfour = sfour / radius + 1.0;
    }

    const double pinvsq = 1.0 / o.posq;
    const double tsi = 1.0 / (o.ao - sfour);
    p.eta = o.ao * p.ecco * tsi;
    const double etasq = p.eta * p.eta;
    const double eeta = p.ecco * p.eta;
    const double psisq = std::fabs(1.0 - etasq);
    const double coef = qzms24 * std::pow(tsi, 4.0);
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double cc2 = coef1 * p.no *
                       (o.ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                        0.375 * g.j2 * tsi / psisq * p.con41 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
    p.cc1 = p.bstar * cc2;
    double cc3 = 0.0;
    if (p.ecco > 1.0e-4) cc3 = -2.0 * coef * tsi * p.j3oj2 * p.no * o.sinio / p.ecco;
    p.x1mth2 = 1.0 - o.cosio2;
    p.cc4 = 2.0 * p.no * coef1 * o.ao * o.omeosq *
            (p.eta * (2.0 + 0.5 * etasq) + p.ecco * (0.5 + 2.0 * etasq) -
             g.j2 * tsi / (o.ao * psisq) *
                 (-3.0 * p.con41 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                  0.75 * p.x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * p.argpo)));
    p.cc5 = 2.0 * coef1 * o.ao * o.omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);

    const double cosio4 = o.cosio2 * o.cosio2;
    const double temp1 = 1.5 * g.j2 * pinvsq * p.no;
    const double temp2 = 0.5 * temp1 * g.j2 * pinvsq;
    const double temp3 = -0.46875 * g.j4 * pinvsq * pinvsq * p.no;
    p.mdot = p.no + 0.5 * temp1 * o.rteosq * p.con41 +
             0.0625 * temp2 * o.rteosq * (13.0 - 78.0 * o.cosio2 + 137.0 * cosio4);
    p.argpdot = -0.5 * temp1 * o.con42 + 0.0625 * temp2 * (7.0 - 114.0 * o.cosio2 + 395.0 * cosio4) +
                temp3 * (3.0 - 36.0 * o.cosio2 + 49.0 * cosio4);
    const double xhdot1 = -temp1 * o.cosio;
    p.nodedot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * o.cosio2) + 2.0 * temp3 * (3.0 - 7.0 * o.cosio2)) *
                             o.cosio;
    const double xpidot = p.argpdot + p.nodedot;
    p.omgcof = p.bstar * cc3 * std::cos(p.argpo);
    p.xmcof = 0.0;
    if (p.ecco > 1.0e-4) p.xmcof = -x2o3 * coef * p.bstar / eeta;
    p.nodecf = 3.5 * o.omeosq * xhdot1 * p.cc1;
    p.t2cof = 1.5 * p.cc1;
    // At 180 degrees inclination 1 + cos i vanishes; a tiny floor keeps the term finite.
    const double one_plus_cos = std::fabs(o.cosio + 1.0) > 1.5e-12 ? 1.0 + o.cosio : 1.5e-12;
    p.xlcof = -0.25 * p.j3oj2 * o.sinio * (3.0 + 5.0 * o.cosio) / one_plus_cos;
    p.aycof = -0.5 * p.j3oj2 * o.sinio;
    const double delmotemp = 1.0 + p.eta * std::cos(p.mo);
    p.delmo = delmotemp * delmotemp * delmotemp;
    p.sinmao = std::sin(p.mo);
    p.x7thm1 = 7.0 * o.cosio2 - 1.0;

    if (!p.simple_drag) {
        const double cc1sq = p.cc1 * p.cc1;
        p.d2 = 4.0 * o.ao * tsi * cc1sq;
        const double temp = p.d2 * tsi * p.cc1 / 3.0;
        p.d3 = (17.0 * o.ao + sfour) * temp;
        p.d4 = 0.5 * temp * o.ao * tsi * (221.0 * o.ao + 31.0 * sfour) * p.cc1;
        p.t3cof = p.d2 + 2.0 * cc1sq;
        p.t4cof = 0.25 * (3.0 * p.d3 + p.cc1 * (12.0 * p.d2 + 10.0 * cc1sq));
        p.t5cof = 0.2 * (3.0 * p.d4 + 12.0 * p.cc1 * p.d3 + 6.0 * p.d2 * p.d2 +
                         15.0 * cc1sq * (2.0 * p.d2 + cc1sq));
    }
    return xpidot;
}

}  // namespace

Result<Satellite, Error> Satellite::init(const ElementSet& elements, const GravityModel& gravity,
                                         Mode mode) {
    // Only what would make the theory divide by zero or take roots of negatives is refused
    // here; everything else surfaces, as in the standard, when propagating.
    if (!(elements.mean_motion_rev_per_day > 0.0) || !std::isfinite(elements.mean_motion_rev_per_day))
        return fail(init_error(2, "mean motion is not positive"));
    if (!(elements.eccentricity >= 0.0 && elements.eccentricity < 1.0))
        return fail(init_error(1, "eccentricity is outside [0, 1)"));
    if (!(elements.epoch_day_of_year >= 0.0 && elements.epoch_day_of_year < 368.0) ||
        elements.epoch_year_two_digit < 0 || elements.epoch_year_two_digit > 99)
        return fail(init_error(0, "epoch is not a day of a year"));

    auto p = std::make_unique<Propagator>();
    p->gravity = gravity;
    p->j3oj2 = gravity.j3 / gravity.j2;
    p->mode = mode;

    const double rad_per_min_per_rev_per_day = kMinutesPerDay / kTwoPi;
    p->no = elements.mean_motion_rev_per_day / rad_per_min_per_rev_per_day;
    p->ecco = elements.eccentricity;
    p->inclo = elements.inclination_deg * kDegToRad;
    p->nodeo = elements.raan_deg * kDegToRad;
    p->argpo = elements.arg_perigee_deg * kDegToRad;
    p->mo = elements.mean_anomaly_deg * kDegToRad;
    p->bstar = elements.bstar;

    const double epoch_1950 =
        epoch_jd(elements.epoch_year_two_digit, elements.epoch_day_of_year) - kJd1950;
    const EpochOrbit orbit = recover_mean_motion(*p, epoch_1950);
    const double xpidot = init_near_earth(*p, orbit);

    // Periods of 225 minutes and more feel the sun, the moon and resonances.
    if (kTwoPi / p->no >= 225.0) {
        p->deep_space = true;
        p->simple_drag = true;
        init_lunar_solar(*p, epoch_1950, xpidot);
    }
    p->ao_no = std::pow(gravity.xke / p->no, 2.0 / 3.0);
    p->sinio = std::sin(p->inclo);
    p->cosio = std::cos(p->inclo);
    return Satellite(p.release());
}

}  // namespace corvane::sgp4
