// The propagator on element values that no parser would hand it: huge, tiny, negative, NaN
// and infinite numbers, next to ordinary ones, propagated at times near and far. Neither
// initialisation nor propagation may crash, hang or do anything undefined; their answers
// may be failures, or states that are not numbers when the elements are not.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "corvane/element_set.hpp"
#include "corvane/prepared_satellite.hpp"
#include "corvane/sgp4.hpp"
#include "corvane/time.hpp"

namespace {

using namespace corvane;
using Limits = std::numeric_limits<double>;

// Values that break arithmetic: each input picks among them, plain ranges and raw bits.
constexpr std::array kSpecial = {
    0.0, -0.0, 1.0, -1.0, 0.5, 1e-300, -1e-300, 1e300, -1e300, 1e15, -1e15,
    Limits::min(), Limits::denorm_min(), Limits::max(), -Limits::max(), Limits::epsilon(),
    Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN(),
    // Edges of the theory: the eccentricity just below 1, the inclination at 180 degrees,
    // the deep-space period (225 min) and both resonance bands.
    1.0 - Limits::epsilon(), 180.0, 6.4, 1.0027, 2.006, 0.9999999,
};

double pick(FuzzedDataProvider& in, double lo, double hi) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return kSpecial[in.ConsumeIntegralInRange<std::size_t>(0, kSpecial.size() - 1)];
        case 1: {
            const auto bytes = in.ConsumeBytes<uint8_t>(sizeof(double));
            double raw = 0;
            if (!bytes.empty()) std::memcpy(&raw, bytes.data(), bytes.size());
            return raw;
        }
        default: return in.ConsumeFloatingPointInRange(lo, hi);
    }
}

ElementSet elements_from(FuzzedDataProvider& in) {
    ElementSet set;
    // The ranges cover real orbits, from low earth to beyond the geostationary one.
    set.mean_motion_rev_per_day = pick(in, 0.05, 18.0);
    set.eccentricity = pick(in, 0.0, 0.99);
    set.inclination_deg = pick(in, 0.0, 180.0);
    set.raan_deg = pick(in, 0.0, 360.0);
    set.arg_perigee_deg = pick(in, 0.0, 360.0);
    set.mean_anomaly_deg = pick(in, 0.0, 360.0);
    set.bstar = pick(in, -1e-2, 1e-2);
    set.mean_motion_dot = pick(in, -1e-2, 1e-2);
    set.mean_motion_ddot = pick(in, -1e-5, 1e-5);
    set.epoch_year_two_digit = in.ConsumeIntegralInRange(-1, 100);
    set.epoch_day_of_year = pick(in, 1.0, 366.99);
    set.epoch_seconds_since_2000 = in.ConsumeIntegral<int32_t>();
    return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const ElementSet set = elements_from(in);
    const sgp4::GravityModel& gravity = in.ConsumeBool() ? sgp4::wgs84() : sgp4::wgs72();
    const sgp4::Mode mode = in.ConsumeBool() ? sgp4::Mode::improved : sgp4::Mode::afspc;

    const auto satellite = sgp4::Satellite::init(set, gravity, mode);
    if (satellite) {
        // Minutes from the epoch: within a pass, within years, and anything at all.
        for (int k = in.ConsumeIntegralInRange(1, 4); k > 0 && in.remaining_bytes() > 0; --k) {
            (void)satellite->propagate(pick(in, -1e6, 1e6));
        }
    }

    // The application's path: the prepared satellite seen from a site, at a Julian Date.
    const auto prepared = PreparedSatellite::prepare(set);
    if (prepared) {
        const Observer observer{"fuzz", pick(in, -90.0, 90.0), pick(in, -180.0, 180.0), pick(in, -500.0, 1e4)};
        const ObserverSite site(observer);
        (void)prepared->look_angles(site, pick(in, kJ2000Jd - 36525.0, kJ2000Jd + 36525.0));
    }
    return 0;
}
