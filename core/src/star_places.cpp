/*
 * Converts a star's right ascension and declination to altitude and azimuth; star_frame prepares
 * what depends on observer and time, so star_altaz can reuse it for many stars.
 */
#include "corvane/star_places.hpp"

namespace corvane {

StarFrame star_frame(const Observer& observer, double jd, bool apparent) {
    StarFrame frame{altaz_frame(observer, gmst_deg(jd)), apparent, {}};
    // Without apparent, star_altaz does not read the matrix.
    if (apparent) frame.precession = precession_matrix(jd);
    return frame;
}

AltAz star_altaz(const StarFrame& frame, double ra_deg, double dec_deg) {
    if (!frame.apparent) return equatorial_to_altaz_in_frame(frame.altaz, ra_deg, dec_deg);
    const EquatorialPosition of_date = precess(frame.precession, ra_deg, dec_deg);
    return equatorial_to_altaz_in_frame(frame.altaz, of_date.ra_deg, of_date.dec_deg);
}

}  // namespace corvane
