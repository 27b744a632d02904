#include "corvane/sat.hpp"

#include "satellite_state.hpp"

namespace corvane {

// The same computation as PreparedSatellite, without sharing the state it throws away.
Result<AltAz, SatError> propagate_satellite(const ElementSet& elements, const Observer& observer,
                                            double jd) {
    const auto state = detail::initialise(elements);
    if (!state) return fail(state.error());
    return detail::look_angles(*state, ObserverSite(observer), jd);
}

}  // namespace corvane
