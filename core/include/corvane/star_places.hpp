#pragma once
// Where catalogue stars stand in one observer's sky at one instant: the star step of a sky
// snapshot. The per-instant work is done once in a frame; each star then costs one transform.
//
// Plain places take the J2000.0 right ascension and declination as they are (the
// equatorial_to_altaz transform of coord.hpp). Apparent places first carry them to the
// mean equator and equinox of the date (precession.hpp) and then use the same transform.

#include "corvane/coord.hpp"
#include "corvane/observer.hpp"
#include "corvane/precession.hpp"

namespace corvane {

struct StarFrame {
    AltAzFrame altaz;             // the site's sidereal time and latitude terms at the instant
    bool apparent = false;        // precess to the date first
    PrecessionMatrix precession;  // used only when apparent
};

StarFrame star_frame(const Observer& observer, double jd, bool apparent);

// altaz_frame(observer, gmst_deg(jd)) and equatorial_to_altaz_in_frame, after precess()
// when the frame is apparent.
AltAz star_altaz(const StarFrame& frame, double ra_deg, double dec_deg);

}  // namespace corvane
