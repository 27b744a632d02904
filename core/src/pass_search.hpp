#pragma once
// Internal to the library: the pass search on a satellite made ready once, keeping the
// Julian Dates of each pass beside its published form.

#include <vector>

#include "corvane/passes.hpp"
#include "sat_prepared.hpp"

namespace corvane::detail {

struct TimedPass {
    Pass pass;
    double rise_jd;
    double peak_jd;
    double set_jd;
};

std::vector<TimedPass> search_passes(const PreparedSatellite& satellite, const ObserverFrame& site,
                                     double start_jd, double days, double min_peak_alt_deg);

}  // namespace corvane::detail
