#pragma once
// A satellite's place in the observer's sky.

#include <string>

#include "corvane/coord.hpp"
#include "corvane/element_set.hpp"
#include "corvane/observer.hpp"
#include "corvane/result.hpp"

namespace corvane {

struct SatError {
    enum class Kind { InvalidElements, PropagationFailed };
    Kind kind;
    std::string message;  // the propagator's text
    bool decayed = false;  // the propagator found the satellite under the Earth's surface
};

// Elevation and azimuth (degrees) of the satellite at jd, seen from the observer on the
// WGS-84 ellipsoid; SGP4 with WGS-84 constants in improved mode. Initialises the propagator
// on every call: PreparedSatellite does that once for many calls.
Result<AltAz, SatError> propagate_satellite(const ElementSet& elements, const Observer& observer,
                                            double jd);

}  // namespace corvane
