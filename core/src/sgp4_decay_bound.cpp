// A lower bound on the radius that a near-earth propagation reaches, from the secular terms
// alone: what a search needs to skip samples without stepping over a decay.

#include <algorithm>
#include <cmath>

#include "sgp4_state.hpp"

namespace corvane::sgp4 {

// The propagation reports decay when its radius (earth radii) falls below 1:
//   r = rl (1 - 1.5 temp2 betal con41) + 0.5 temp1 x1mth2 cos 2u,  rl = am (1 - e cos E')
// with temp1 = j2 / (2 pl), temp2 = temp1 / pl and pl = am (1 - el^2). The eccentricity
// el of the long-period form is at most the mean one plus |aycof| / (am (1 - e^2)); the mean
// one moves from its epoch value by the drag terms in tempe alone. Each factor is bounded
// below by its worst case, so the bound holds for every mean anomaly at that time.
bool Satellite::certainly_not_decayed(double t) const {
    const Propagator& p = *state_;
    if (p.deep_space || !std::isfinite(t)) return false;

    const double t2 = t * t;
    double tempa = 1.0 - p.cc1 * t;
    double tempe_bound = std::fabs(p.bstar * p.cc4 * t);
    if (!p.simple_drag) {
        tempa = tempa - p.d2 * t2 - p.d3 * t2 * t - p.d4 * t2 * t2;
        tempe_bound += 2.0 * std::fabs(p.bstar * p.cc5);
    }
    const double am = p.ao_no * tempa * tempa;
    const double e_mean = std::max(1.0e-6, p.ecco + tempe_bound);
    if (!(am > 0.0) || !(e_mean < 1.0)) return false;
    const double e_long = e_mean + std::fabs(p.aycof) / (am * (1.0 - e_mean * e_mean));
    if (!(e_long < 1.0)) return false;

    const double pl = am * (1.0 - e_long * e_long);
    const double temp1 = 0.5 * p.gravity.j2 / pl;
    const double temp2 = temp1 / pl;
    const double shrink = 1.0 - 1.5 * temp2 * std::fabs(p.con41);
    if (!(shrink > 0.0)) return false;
    const double radius = am * (1.0 - e_long) * shrink - 0.5 * temp1 * std::fabs(p.x1mth2);
    // A margin far above rounding: a sample near the edge is simply propagated.
    return radius > 1.0 + 1.0e-4;
}

}  // namespace corvane::sgp4
