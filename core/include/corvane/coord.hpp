#pragma once
// Angles, sidereal time and the equatorial to horizontal transform.

#include "corvane/observer.hpp"

namespace corvane {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;

// Altitude above the geometric horizon and azimuth from north through east, degrees.
struct AltAz {
    double altitude_deg;  // [-90, 90]
    double azimuth_deg;   // [0, 360)
};

// Right ascension and declination, degrees.
struct EquatorialPosition {
    double ra_deg;   // [0, 360)
    double dec_deg;  // [-90, 90]
};

// Wraps an angle into [0, 360); a value a hair below 0 can round to 360.
double normalize_deg(double x);

// Greenwich mean sidereal time in degrees, [0, 360) (IAU 1982, Julian Date form).
double gmst_deg(double jd);

// Right ascension and declination (degrees) to altitude and azimuth; no refraction.
AltAz equatorial_to_altaz(const Observer& observer, double ra_deg, double dec_deg, double jd);

// The same transform with the sidereal time already known: bit-identical results,
// for loops over many objects at one instant.
AltAz equatorial_to_altaz_at_gmst(const Observer& observer, double ra_deg, double dec_deg,
                                  double gmst);

// What the transform computes from the site and the instant alone, computed once for a
// loop over many objects; equatorial_to_altaz_in_frame then gives bit-identical results.
struct AltAzFrame {
    double lst_deg;  // local sidereal time, [0, 360)
    double sin_lat;
    double cos_lat;
};
AltAzFrame altaz_frame(const Observer& observer, double gmst);
AltAz equatorial_to_altaz_in_frame(const AltAzFrame& frame, double ra_deg, double dec_deg);

}  // namespace corvane
