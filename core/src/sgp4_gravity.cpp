// Gravity constants of the two earth models the propagator runs with.

#include <cmath>

#include "corvane/sgp4.hpp"

namespace corvane::sgp4 {
namespace {

GravityModel make_model(double radius_km, double mu_km3_s2, double j2, double j3, double j4) {
    // sqrt(GM) in earth radii^1.5 per minute, derived the way the standard derives it.
    const double xke = 60.0 / std::sqrt(radius_km * radius_km * radius_km / mu_km3_s2);
    return GravityModel{radius_km, xke, j2, j3, j4, mu_km3_s2};
}

}  // namespace

const GravityModel& wgs72() {
    static const GravityModel model =
        make_model(6378.135, 398600.8, 0.001082616, -0.00000253881, -0.00000165597);
    return model;
}

const GravityModel& wgs84() {
    static const GravityModel model =
        make_model(6378.137, 398600.5, 0.00108262998905, -0.00000253215306, -0.00000161098761);
    return model;
}

}  // namespace corvane::sgp4
