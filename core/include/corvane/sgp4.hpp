#pragma once
// SGP4/SDP4 satellite propagator (near-earth and deep-space, improved mode).

#include <array>
#include <string>

#include "corvane/element_set.hpp"
#include "corvane/result.hpp"

namespace corvane::sgp4 {

// Gravity model constants; WGS-84 for the application, WGS-72 for the standard verification.
struct GravityModel {
    double radius_km;       // equatorial radius
    double xke;             // sqrt(GM) in earth radii^1.5 per minute
    double j2, j3, j4;
    double mu_km3_s2;
};

const GravityModel& wgs72();
const GravityModel& wgs84();

// Error codes 1..6 of the standard propagator, with a short text; 0 for an element set whose
// epoch is no day of a year; 7 for elements so far out of range that the theory overflows.
struct Error {
    int code = 0;
    std::string message;
};

// The code of a satellite that has come down (propagated to less than one Earth radius).
inline constexpr int kDecayedCode = 6;

struct StateVector {
    std::array<double, 3> position_km;     // TEME
    std::array<double, 3> velocity_km_s;   // TEME
};

// Improved mode for the application; the older AFSPC mode differs only for deep-space orbits
// (sidereal time at epoch and the range of the node in the Lyddane branch).
enum class Mode { improved, afspc };

class Propagator;  // opaque initialised state

// Initialised propagator; cheap to copy, safe to share between threads (propagate is const).
class Satellite {
public:
    static Result<Satellite, Error> init(const ElementSet& elements, const GravityModel& gravity,
                                         Mode mode = Mode::improved);

    Result<StateVector, Error> propagate(double minutes_since_epoch) const;

    // True when propagate(minutes_since_epoch) certainly does not report decay (code 6),
    // by a cheap bound on the drag-decayed mean orbit; false where that cannot be shown
    // (deep-space orbits among them), which promises nothing either way.
    bool certainly_not_decayed(double minutes_since_epoch) const;

    Satellite(const Satellite&);
    Satellite& operator=(const Satellite&);
    Satellite(Satellite&&) noexcept;
    Satellite& operator=(Satellite&&) noexcept;
    ~Satellite();

private:
    explicit Satellite(Propagator* state);
    Propagator* state_;
};

}  // namespace corvane::sgp4
