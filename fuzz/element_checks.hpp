#pragma once
// What every accepted element set promises, and the propagator around its epoch: shared by
// the harnesses that read element sets.

#include <cmath>
#include <cstdint>
#include <limits>

#include "corvane/element_set.hpp"
#include "corvane/prepared_satellite.hpp"
#include "corvane/sgp4.hpp"
#include "corvane/time.hpp"
#include "fuzz_check.hpp"

namespace corvane::fuzz {

inline bool finite_state(const sgp4::StateVector& s) {
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(s.position_km[k]) || !std::isfinite(s.velocity_km_s[k])) return false;
    }
    return true;
}

// What every accepted set promises its users.
// The element lines hold numbers up to 339999 (Alpha-5); OMM messages any 32-bit number.
inline void check_accepted(const ElementSet& set, int32_t max_catalog_number = 339999) {
    require(set.catalog_number >= 0 && set.catalog_number <= max_catalog_number, "catalogue number in range");
    const UtcDateTime& t = set.epoch;
    require(t.year >= 1957 && t.year <= 2056, "epoch year follows the 57 pivot");
    require(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31, "epoch date is a calendar date");
    require(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
                t.second <= 59 && t.nanosecond >= 0 && t.nanosecond <= 999'999'999,
            "epoch time is a time of day");
    require(whole_seconds_since_2000(t) == set.epoch_seconds_since_2000, "epoch seconds match the date");
    require(set.epoch_day_of_year >= 1.0 && set.epoch_day_of_year < 367.0, "epoch day lies in its year");
    require(set.eccentricity >= 0.0 && set.eccentricity < 1.0, "eccentricity in [0, 1)");
    for (const double v : {set.mean_motion_dot, set.mean_motion_ddot, set.bstar, set.inclination_deg,
                           set.raan_deg, set.arg_perigee_deg, set.mean_anomaly_deg,
                           set.mean_motion_rev_per_day}) {
        require(std::isfinite(v), "numeric fields are finite");
    }
}

// A parsed set goes straight to the propagator in the application: around its epoch, an
// answer is either a failure or a finite state.
inline void propagate(const ElementSet& set) {
    for (const sgp4::Mode mode : {sgp4::Mode::improved, sgp4::Mode::afspc}) {
        const auto satellite = sgp4::Satellite::init(set, sgp4::wgs84(), mode);
        if (!satellite) continue;
        for (const double minutes : {0.0, -1440.0, 1440.0}) {
            const auto state = satellite->propagate(minutes);
            if (state) require(finite_state(*state), "a propagated state is finite");
        }
    }
    const auto prepared = PreparedSatellite::prepare(set);
    if (!prepared) return;
    const ObserverSite site(Observer::atlanta());
    const double epoch_jd = kJ2000Jd - 0.5 + static_cast<double>(set.epoch_seconds_since_2000) / 86400.0;
    const auto look = prepared->look_angles(site, epoch_jd + 0.25);
    if (look) {
        require(look->altitude_deg >= -90.0 && look->altitude_deg <= 90.0, "altitude in [-90, 90]");
        require(look->azimuth_deg >= 0.0 && look->azimuth_deg <= 360.0, "azimuth in [0, 360]");
    }
}

}  // namespace corvane::fuzz
