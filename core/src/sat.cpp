#include "corvane/sat.hpp"

#include "corvane/prepared_satellite.hpp"

namespace corvane {

Result<AltAz, SatError> propagate_satellite(const ElementSet& elements, const Observer& observer,
                                            double jd) {
    const auto prepared = PreparedSatellite::prepare(elements);
    if (!prepared) return fail(prepared.error());
    return prepared->look_angles(ObserverSite(observer), jd);
}

}  // namespace corvane
