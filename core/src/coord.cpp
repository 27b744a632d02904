#include "corvane/coord.hpp"

#include <cmath>

namespace corvane {

double normalize_deg(double x) {
    const double r = std::fmod(x, 360.0);
    return r < 0 ? r + 360.0 : r;
}

double gmst_deg(double jd) {
    const double d = jd - 2451545.0;
    const double t = d / 36525.0;
    const double g =
        280.46061837 + 360.98564736629 * d + 0.000387933 * t * t - t * t * t / 38710000.0;
    return normalize_deg(g);
}

AltAz equatorial_to_altaz_at_gmst(const Observer& observer, double ra_deg, double dec_deg,
                                  double gmst) {
    const double lst = normalize_deg(gmst + observer.longitude_deg);
    const double hour_angle = normalize_deg(lst - ra_deg) * kDegToRad;
    const double dec = dec_deg * kDegToRad;
    const double lat = observer.latitude_deg * kDegToRad;

    const double altitude =
        std::asin(std::sin(dec) * std::sin(lat) + std::cos(dec) * std::cos(lat) * std::cos(hour_angle));
    // Azimuth from south towards west first, then turned to north through east.
    const double from_south = std::atan2(
        std::sin(hour_angle), std::cos(hour_angle) * std::sin(lat) - std::tan(dec) * std::cos(lat));
    return AltAz{altitude * kRadToDeg, normalize_deg(from_south * kRadToDeg + 180.0)};
}

AltAz equatorial_to_altaz(const Observer& observer, double ra_deg, double dec_deg, double jd) {
    return equatorial_to_altaz_at_gmst(observer, ra_deg, dec_deg, gmst_deg(jd));
}

}  // namespace corvane
