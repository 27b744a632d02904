#pragma once
// Internal to the library: a satellite and an observer made ready once, for searches that
// call the look-angle computation many times. Results are bit-identical to
// propagate_satellite, which goes through the same code.

#include <optional>

#include "corvane/sat.hpp"
#include "corvane/sgp4.hpp"

namespace corvane::detail {

struct PreparedSatellite {
    sgp4::Satellite propagator;
    double epoch_jd;  // the epoch with its fraction of a second dropped
    // A generous upper bound on the satellite's speed relative to the rotating Earth, for
    // skipping scan samples that cannot be above the horizon; infinite where no safe bound
    // is known (deep-space orbits, unusable elements).
    double speed_bound_km_s;
};

// The observer's place on the WGS-84 ellipsoid and its local axes.
struct ObserverFrame {
    double sin_lat, cos_lat, sin_lon, cos_lon;
    double x_km, y_km, z_km;  // Earth-fixed position
};

Result<PreparedSatellite, SatError> prepare_satellite(const ElementSet& elements);
ObserverFrame observer_frame(const Observer& observer);
Result<AltAz, SatError> look_angles(const PreparedSatellite& satellite, const ObserverFrame& site,
                                    double jd);
// One scan sample: whether the elevation that look_angles gives is above 0, and the
// satellite's height above the observer's horizon plane (km, negative below) for bounds.
struct HorizonSample {
    bool up;
    double height_km;
};
std::optional<HorizonSample> horizon_sample(const PreparedSatellite& satellite,
                                            const ObserverFrame& site, double jd);
// Whether the elevation that look_angles gives is above 0, without the angles; nothing when
// the propagation fails.
std::optional<bool> above_horizon(const PreparedSatellite& satellite, const ObserverFrame& site,
                                  double jd);

}  // namespace corvane::detail
