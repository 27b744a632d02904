#pragma once
// Internal to the library: the pass search on a prepared satellite, keeping the Julian
// Dates of each pass beside its published form.

#include <vector>

#include "corvane/parallel_for.hpp"
#include "corvane/passes.hpp"
#include "corvane/prepared_satellite.hpp"

namespace corvane::detail {

struct TimedPass {
    Pass pass;
    double rise_jd;
    double peak_jd;
    double set_jd;
};

std::vector<TimedPass> search_passes(const PreparedSatellite& satellite, const ObserverSite& site,
                                     double start_jd, double days, double min_peak_alt_deg,
                                     const ParallelFor& parallel = {});

}  // namespace corvane::detail
