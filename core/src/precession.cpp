/*
 * Carries equatorial positions from the J2000.0 equator and equinox to those of a given Julian
 * Date. Three polynomials in time yield the precession angles, offered in degrees or combined into
 * a rotation matrix. Because the matrix depends on the date alone, it can be built once and
 * applied to many positions.
 */
#include "corvane/precession.hpp"

#include <cmath>

namespace corvane {

namespace {

// Arcseconds; the polynomials of Lieske et al. (1977) in Julian centuries from J2000.0.
double zeta_arcsec(double t) { return ((0.017998 * t + 0.30188) * t + 2306.2181) * t; }
double z_arcsec(double t) { return ((0.018203 * t + 1.09468) * t + 2306.2181) * t; }
double theta_arcsec(double t) { return ((-0.041833 * t - 0.42665) * t + 2004.3109) * t; }

// JD 2488070 gives exactly 1; dates before J2000.0 give negative values.
double centuries_since_j2000(double jd) { return (jd - 2451545.0) / 36525.0; }

}  // namespace

PrecessionAngles precession_angles(double jd) {
    const double t = centuries_since_j2000(jd);
    return {zeta_arcsec(t) / 3600.0, z_arcsec(t) / 3600.0, theta_arcsec(t) / 3600.0};
}

// At J2000.0 the three angles are zero and this is the identity. As a rotation, its transpose
// undoes it.
PrecessionMatrix precession_matrix(double jd) {
    const double t = centuries_since_j2000(jd);
    const double zeta = zeta_arcsec(t) * kArcsecToRad;
    const double z = z_arcsec(t) * kArcsecToRad;
    const double theta = theta_arcsec(t) * kArcsecToRad;
    const double c_zeta = std::cos(zeta), s_zeta = std::sin(zeta);
    const double c_z = std::cos(z), s_z = std::sin(z);
    const double c_theta = std::cos(theta), s_theta = std::sin(theta);
    // The product Rz(-z) * Ry(theta) * Rz(-zeta), laid out by rows; swapping zeta and z would give
    // a different rotation.
    return PrecessionMatrix{{{
        {c_zeta * c_theta * c_z - s_zeta * s_z, -s_zeta * c_theta * c_z - c_zeta * s_z, -s_theta * c_z},
        {c_zeta * c_theta * s_z + s_zeta * c_z, -s_zeta * c_theta * s_z + c_zeta * c_z, -s_theta * s_z},
        {c_zeta * s_theta, -s_zeta * s_theta, c_theta},
    }}};
}

EquatorialPosition precess(const PrecessionMatrix& precession, double ra_deg, double dec_deg) {
    const double ra = ra_deg * kDegToRad;
    const double dec = dec_deg * kDegToRad;
    const double cos_dec = std::cos(dec);
    // Unit vector towards the position, multiplied as a column by the rows of the matrix.
    const double v[3] = {cos_dec * std::cos(ra), cos_dec * std::sin(ra), std::sin(dec)};
    const auto& m = precession.m;
    const double x = m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2];
    const double y = m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2];
    const double z = m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2];
    // atan2 keeps the declination well conditioned next to the poles, where asin is not.
    return {normalize_deg(std::atan2(y, x) * kRadToDeg), std::atan2(z, std::sqrt(x * x + y * y)) * kRadToDeg};
}

}  // namespace corvane
