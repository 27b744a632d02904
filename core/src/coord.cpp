#include "corvane/coord.hpp"

#include <cmath>

namespace corvane {

double normalize_deg(double x) {
    // fmod is exact, so inside (-360, 360) it returns x itself; skipping the call there
    // changes no bit and spares the hot loops a division.
    const double r = (x > -360.0 && x < 360.0) ? x : std::fmod(x, 360.0);
    return r < 0 ? r + 360.0 : r;
}

double gmst_deg(double jd) {
    const double d = jd - 2451545.0;
    const double t = d / 36525.0;
    const double g =
        280.46061837 + 360.98564736629 * d + 0.000387933 * t * t - t * t * t / 38710000.0;
    return normalize_deg(g);
}

AltAzFrame altaz_frame(const Observer& observer, double gmst) {
    const double lat = observer.latitude_deg * kDegToRad;
    return AltAzFrame{normalize_deg(gmst + observer.longitude_deg), std::sin(lat), std::cos(lat)};
}

AltAz equatorial_to_altaz_in_frame(const AltAzFrame& frame, double ra_deg, double dec_deg) {
    const double hour_angle = normalize_deg(frame.lst_deg - ra_deg) * kDegToRad;
    const double dec = dec_deg * kDegToRad;
    const double cos_ha = std::cos(hour_angle);

    const double altitude =
        std::asin(std::sin(dec) * frame.sin_lat + std::cos(dec) * frame.cos_lat * cos_ha);
    // Azimuth from south towards west first, then turned to north through east.
    const double from_south =
        std::atan2(std::sin(hour_angle), cos_ha * frame.sin_lat - std::tan(dec) * frame.cos_lat);
    return AltAz{altitude * kRadToDeg, normalize_deg(from_south * kRadToDeg + 180.0)};
}

AltAz equatorial_to_altaz_at_gmst(const Observer& observer, double ra_deg, double dec_deg,
                                  double gmst) {
    return equatorial_to_altaz_in_frame(altaz_frame(observer, gmst), ra_deg, dec_deg);
}

AltAz equatorial_to_altaz(const Observer& observer, double ra_deg, double dec_deg, double jd) {
    return equatorial_to_altaz_at_gmst(observer, ra_deg, dec_deg, gmst_deg(jd));
}

}  // namespace corvane
