#include "corvane/sat.hpp"

#include <array>
#include <cmath>
#include <optional>

#include "sat_prepared.hpp"

namespace corvane {
namespace detail {
namespace {

// WGS-84 ellipsoid.
constexpr double kEquatorialRadiusKm = 6378.137;
constexpr double kEccentricitySquared = 0.0066943799901413165;
constexpr double kOneMinusEccentricitySquared = 0.9933056200098587;

}  // namespace

Result<PreparedSatellite, SatError> prepare_satellite(const ElementSet& elements) {
    auto initialised = sgp4::Satellite::init(elements, sgp4::wgs84(), sgp4::Mode::improved);
    if (!initialised) {
        return fail(SatError{SatError::Kind::InvalidElements, initialised.error().message});
    }
    // The epoch counts whole seconds only: its fraction of a second is dropped on purpose.
    const double epoch_jd =
        static_cast<double>(elements.epoch_seconds_since_2000) / 86400.0 + 2451544.5;
    return PreparedSatellite{std::move(initialised).value(), epoch_jd};
}

ObserverFrame observer_frame(const Observer& observer) {
    const double lat = observer.latitude_deg * kDegToRad;
    const double lon = observer.longitude_deg * kDegToRad;
    const double h_km = observer.elevation_m / 1000.0;
    ObserverFrame f{};
    f.sin_lat = std::sin(lat);
    f.cos_lat = std::cos(lat);
    f.sin_lon = std::sin(lon);
    f.cos_lon = std::cos(lon);
    const double n = kEquatorialRadiusKm / std::sqrt(1.0 - kEccentricitySquared * f.sin_lat * f.sin_lat);
    f.x_km = (n + h_km) * f.cos_lat * f.cos_lon;
    f.y_km = (n + h_km) * f.cos_lat * f.sin_lon;
    f.z_km = (n * kOneMinusEccentricitySquared + h_km) * f.sin_lat;
    return f;
}

namespace {

struct LocalVector {
    double east, north, up;  // km
};

LocalVector local_vector(const std::array<double, 3>& teme_km, const ObserverFrame& site,
                         double jd) {
    const auto& [x, y, z] = teme_km;
    // TEME to Earth-fixed by the mean sidereal angle alone: no polar motion, no equation
    // of the equinoxes.
    const double theta = gmst_deg(jd) * kDegToRad;
    const double cos_t = std::cos(theta), sin_t = std::sin(theta);
    const double xe = x * cos_t + y * sin_t;
    const double ye = -x * sin_t + y * cos_t;
    const double ze = z;

    const double rx = xe - site.x_km, ry = ye - site.y_km, rz = ze - site.z_km;
    return LocalVector{
        -site.sin_lon * rx + site.cos_lon * ry,
        -site.sin_lat * site.cos_lon * rx - site.sin_lat * site.sin_lon * ry + site.cos_lat * rz,
        site.cos_lat * site.cos_lon * rx + site.cos_lat * site.sin_lon * ry + site.sin_lat * rz};
}

}  // namespace

Result<AltAz, SatError> look_angles(const PreparedSatellite& satellite, const ObserverFrame& site,
                                    double jd) {
    const double minutes = (jd - satellite.epoch_jd) * 1440.0;
    const auto state = satellite.propagator.propagate(minutes);
    if (!state) return fail(SatError{SatError::Kind::PropagationFailed, state.error().message});
    const LocalVector v = local_vector(state->position_km, site, jd);
    const double range = std::sqrt(v.east * v.east + v.north * v.north + v.up * v.up);
    return AltAz{std::asin(v.up / range) * kRadToDeg,
                 normalize_deg(std::atan2(v.east, v.north) * kRadToDeg)};
}

std::optional<bool> above_horizon(const PreparedSatellite& satellite, const ObserverFrame& site,
                                  double jd) {
    const double minutes = (jd - satellite.epoch_jd) * 1440.0;
    const auto state = satellite.propagator.propagate(minutes);
    if (!state) return std::nullopt;
    const LocalVector v = local_vector(state->position_km, site, jd);
    const double range = std::sqrt(v.east * v.east + v.north * v.north + v.up * v.up);
    // asin is positive exactly on (0, 1]; NaN fails both tests.
    const double sine = v.up / range;
    return sine > 0 && sine <= 1;
}

}  // namespace detail

Result<AltAz, SatError> propagate_satellite(const ElementSet& elements, const Observer& observer,
                                            double jd) {
    const auto prepared = detail::prepare_satellite(elements);
    if (!prepared) return fail(prepared.error());
    return detail::look_angles(*prepared, detail::observer_frame(observer), jd);
}

}  // namespace corvane
