#pragma once
// Precession of catalogue places from the mean equator and equinox of J2000.0 to those of a
// date, with the IAU 1976 angles zeta, z and theta (Lieske et al. 1977). No nutation, no
// aberration, no proper motion: what moves a J2000 star by about 0.35 degrees in 2026.
//
// The arithmetic, in this order (the page repeats it and must agree to 1e-9 degrees):
//   T     = (jd - 2451545.0) / 36525.0
//   zeta  = ((0.017998 * T + 0.30188) * T + 2306.2181) * T      arcseconds
//   z     = ((0.018203 * T + 1.09468) * T + 2306.2181) * T
//   theta = ((-0.041833 * T - 0.42665) * T + 2004.3109) * T
//   each times kArcsecToRad; then with cZ = cos zeta, sZ = sin zeta, cz = cos z, sz = sin z,
//   cT = cos theta, sT = sin theta, the rotation R3(-z) R2(theta) R3(-zeta):
//     [ cZ*cT*cz - sZ*sz   -sZ*cT*cz - cZ*sz   -sT*cz ]
//     [ cZ*cT*sz + sZ*cz   -sZ*cT*sz + cZ*cz   -sT*sz ]
//     [ cZ*sT              -sZ*sT               cT    ]
//   A place (ra, dec) becomes the unit vector (cos dec * cos ra, cos dec * sin ra, sin dec)
//   (ra and dec times kDegToRad), is multiplied by the matrix (each row summed left to
//   right), and turns back with ra = normalize_deg(atan2(y, x) * kRadToDeg) and
//   dec = atan2(z, sqrt(x * x + y * y)) * kRadToDeg.

#include <array>

#include "corvane/coord.hpp"

namespace corvane {

inline constexpr double kArcsecToRad = kDegToRad / 3600.0;

// The three angles of the IAU 1976 precession from J2000.0 to jd, degrees.
struct PrecessionAngles {
    double zeta_deg;
    double z_deg;
    double theta_deg;
};
PrecessionAngles precession_angles(double jd);

// The rotation from J2000.0 equatorial axes to the mean equatorial axes of a date.
struct PrecessionMatrix {
    std::array<std::array<double, 3>, 3> m;  // rows
};
PrecessionMatrix precession_matrix(double jd);

// A J2000.0 place carried to the date of the matrix.
EquatorialPosition precess(const PrecessionMatrix& precession, double ra_deg, double dec_deg);

}  // namespace corvane
