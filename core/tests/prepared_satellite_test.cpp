/*
 * Checks that a PreparedSatellite, initialised once and asked many times, gives the same bits and
 * the same errors as propagate_satellite, which takes the raw elements on each call. One test
 * sweeps a table of sets, sites and instants that includes failing ones; the other makes sure a
 * copy still works after its original is gone.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "corvane/prepared_satellite.hpp"
#include "corvane/sat.hpp"
#include "corvane/tle_text.hpp"
#include "element_sets.hpp"

namespace corvane {
namespace {

using testing::visual_sets;

// Stricter than ==, which takes 0.0 and -0.0 as equal; and unlike ==, it accepts a NaN with the
// same bits.
bool same_bits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// The prepared satellite answers what propagate_satellite answers, to the last bit and with
// the same failures, whichever set, site and instant.
TEST(PreparedSatellite, LooksExactlyAsPropagateSatellite) {
    auto sets = visual_sets();
    ASSERT_EQ(sets.size(), 80u);
    sets.push_back({"MOLNIYA (deep space)",
                    parse_element_set(
                        "MOLNIYA",
                        "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
                        "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656")
                        .value()});
    ElementSet broken = sets.front().set;
    // An eccentricity of 1 or more is not a closed orbit, so this set fails already at
    // initialisation.
    broken.eccentricity = 1.5;
    sets.push_back({"eccentricity 1.5", broken});

    const double start_jd = 2459746.5;  // 2022-06-16T00:00:00Z
    const std::vector<Observer> sites = {Observer::atlanta(), Observer{"pole", 89.9, 0, 0},
                                         Observer{"equator", 0, 100, 2000}};
    // There are 82 sets, 3 sites and 6 instants, 1476 combinations. The broken set accounts for
    // the 18 initialisation failures expected below, which leaves 1458 to be compared.
    int compared = 0, init_failures = 0, propagation_failures = 0;
    for (const auto& entry : sets) {
        const auto prepared = PreparedSatellite::prepare(entry.set);
        for (const Observer& observer : sites) {
            const ObserverSite site(observer);
            // The offsets include the start itself, a time before it and one ten years on, far
            // enough from the epochs for some propagations to fail.
            for (double days : {0.0, 0.123456789, 1.5, -20.0, 30.0, 3650.0}) {
                const double jd = start_jd + days;
                const std::string what = entry.name + " from " + observer.name + " at +" +
                                         std::to_string(days) + " d";
                const auto want = propagate_satellite(entry.set, observer, jd);
                // Preparation reports its error once, while propagate_satellite must report the
                // same kind and message at each site and instant.
                if (!prepared) {
                    ASSERT_FALSE(want.ok()) << what;
                    EXPECT_EQ(want.error().kind, prepared.error().kind) << what;
                    EXPECT_EQ(want.error().message, prepared.error().message) << what;
                    ++init_failures;
                    continue;
                }
                const auto got = prepared->look_angles(site, jd);
                ASSERT_EQ(got.ok(), want.ok()) << what;
                ++compared;
                if (!got.ok()) {
                    EXPECT_EQ(got.error().kind, want.error().kind) << what;
                    EXPECT_EQ(got.error().message, want.error().message) << what;
                    // The comparison adds 0 or 1, so other kinds of error are compared but not
                    // counted.
                    propagation_failures += got.error().kind == SatError::Kind::PropagationFailed;
                    continue;
                }
                EXPECT_TRUE(same_bits(got->altitude_deg, want->altitude_deg)) << what;
                EXPECT_TRUE(same_bits(got->azimuth_deg, want->azimuth_deg)) << what;
            }
        }
    }
    // The table reaches both kinds of failure, not only successes.
    EXPECT_EQ(init_failures, 18);
    EXPECT_GT(propagation_failures, 0);
    std::cout << compared << " look angles compared, " << propagation_failures
              << " of them failing propagations\n";
}

TEST(PreparedSatellite, ACopyOutlivesItsOriginal) {
    const auto sets = visual_sets();
    ASSERT_FALSE(sets.empty());
    const ObserverSite site(Observer::atlanta());
    const double jd = 2459746.5;
    // Declared empty outside the block so that it can outlive the original created inside.
    std::optional<PreparedSatellite> copy;
    {
        const auto original = PreparedSatellite::prepare(sets.front().set);
        ASSERT_TRUE(original.ok());
        // The original is destroyed at the end of this block. A copy that still pointed into it
        // would read dead storage in look_angles below.
        copy = *original;
    }
    const auto got = copy->look_angles(site, jd);
    const auto want = propagate_satellite(sets.front().set, Observer::atlanta(), jd);
    ASSERT_TRUE(got.ok() && want.ok());
    EXPECT_TRUE(same_bits(got->altitude_deg, want->altitude_deg));
    EXPECT_TRUE(same_bits(got->azimuth_deg, want->azimuth_deg));
}

}  // namespace
}  // namespace corvane
