/*
 * Checks satellite look angles, from element lines through to altitude and azimuth, against stored
 * reference rows and a few direct cases. Each reference row is repaired, parsed into an element
 * set, paired with its observer and propagated to the row's Julian date; the result is either a
 * pair of angles in degrees or an error value. The remaining tests start from one ISS set and vary
 * the date, the observer's height or the eccentricity. They share no mutable state, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "corvane/sat.hpp"
#include "element_lines.hpp"

namespace corvane {
namespace {

using testing::kIss1;
using testing::kIss2;

// A file that cannot be opened is reported with its relative path first; the parse of the failed
// stream then throws, which ends the calling test.
nlohmann::json read_json(const std::string& relative) {
    std::ifstream in(std::string(CORVANE_TESTDATA_DIR) + "/" + relative);
    EXPECT_TRUE(in) << relative;
    return nlohmann::json::parse(in);
}

// The verification file carries sets with wrong checksums and blank fields on purpose, to
// test the propagator. Repair them the lenient way (blank numeric fields read as zero, the
// checksum recomputed) before the strict parser sees them. Test-only.
std::string repaired(std::string line, bool first_line) {
    if (first_line) {
        // Both fills go in by fixed position and keep the length, so the later columns stay where
        // the parser looks for them. The line must reach index 62.
        if (line.substr(9, 8) == "        ") line.replace(9, 8, "00000A  ");
        if (line[62] == ' ') line[62] = '0';
    }
    return testing::with_checksum(std::move(line));
}

ElementSet lenient_set(const std::string& line1, const std::string& line2) {
    auto r = parse_element_set("", repaired(line1, true), repaired(line2, false));
    EXPECT_TRUE(r.ok()) << line1 << "\n" << (r.ok() ? "" : r.error().message);
    // A rejected set gives a default ElementSet, because value() is not to be read from an error;
    // the failure is already recorded.
    return r.ok() ? r.value() : ElementSet{};
}

TEST(PropagateSatellite, ReferenceLookAngles) {
    const nlohmann::json doc = read_json("passes-reference/look_angles.json");
    const auto& rows = doc.at("rows");
    ASSERT_EQ(rows.size(), 25u);
    int failures = 0;
    double worst_deg = 0;
    std::string worst_row;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const std::string what = "row " + std::to_string(i) + " (" +
                                 row.at("satnum").get<std::string>() + ", " +
                                 row.at("observer_name").get<std::string>() + ")";
        const ElementSet set = lenient_set(row.at("line1"), row.at("line2"));
        EXPECT_EQ(set.epoch_seconds_since_2000, row.at("s_since_2000_truncated").get<int64_t>())
            << what;
        const auto& o = row.at("observer");
        const Observer site{"", o.at("lat_deg"), o.at("lon_deg"), o.at("elev_m")};
        const auto r = propagate_satellite(set, site, row.at("jd").get<double>());
        if (!row.at("ok").get<bool>()) {
            ++failures;
            EXPECT_FALSE(r.ok()) << what << " should fail";
            if (!r.ok()) {
                EXPECT_FALSE(r.error().message.empty()) << what;
            }
            continue;
        }
        ASSERT_TRUE(r.ok()) << what << ": " << r.error().message;
        const double d_el = std::abs(r->altitude_deg - row.at("el").get<double>());
        double d_az = std::abs(r->azimuth_deg - row.at("az").get<double>());
        // Azimuth wraps at north: 359.9999999 against 0.0000001 differs by 359.9999998, which this
        // turns into 0.0000002.
        d_az = std::min(d_az, 360.0 - d_az);
        EXPECT_LT(d_el, 1e-6) << what;
        EXPECT_LT(d_az, 1e-6) << what;
        if (std::max(d_el, d_az) > worst_deg) {
            worst_deg = std::max(d_el, d_az);
            worst_row = what;
        }
    }
    // Pins the number of rows marked as failing, which leaves 21 of the 25 compared by angle.
    EXPECT_EQ(failures, 4);
    std::cout << "worst angle difference " << worst_deg << " deg at " << worst_row << "\n";
}

TEST(PropagateSatellite, PropagatesBackwardsFromTheEpoch) {
    const ElementSet iss = parse_element_set("ISS", kIss1, kIss2).value();
    // Seconds since 2000 become a Julian date: 7282 whole days and 59909 s after 2451544.5 give
    // about 2458827.1934.
    const double epoch_jd = 629224709.0 / 86400.0 + 2451544.5;
    EXPECT_TRUE(propagate_satellite(iss, Observer::atlanta(), epoch_jd).ok());
    EXPECT_TRUE(propagate_satellite(iss, Observer::atlanta(), epoch_jd - 2.0).ok());
}

TEST(PropagateSatellite, ElevationMovesTheObserverAlongTheNormal) {
    const ElementSet iss = parse_element_set("ISS", kIss1, kIss2).value();
    const double jd = 2458827.2498952863;  // near a culmination over Atlanta
    Observer low = Observer::atlanta();
    Observer high = low;
    high.elevation_m += 1000.0;
    const auto a = propagate_satellite(iss, low, jd);
    const auto b = propagate_satellite(iss, high, jd);
    ASSERT_TRUE(a.ok() && b.ok());
    // Only a difference is required, not its sign. Seen from 1000 km away, a shift of 1 km across
    // the line of sight is about 0.057 degrees.
    EXPECT_GT(std::abs(a->altitude_deg - b->altitude_deg), 1e-3);
}

TEST(PropagateSatellite, FailuresAreValuesAndLeaveLaterCallsAlone) {
    const ElementSet iss = parse_element_set("ISS", kIss1, kIss2).value();
    // An eccentricity out of range cannot be propagated at all.
    ElementSet broken = iss;
    broken.eccentricity = 1.5;
    const auto bad = propagate_satellite(broken, Observer::atlanta(), 2458828.0);
    ASSERT_FALSE(bad.ok());
    EXPECT_FALSE(bad.error().message.empty());
    const auto good1 = propagate_satellite(iss, Observer::atlanta(), 2458828.0);
    const auto good2 = propagate_satellite(iss, Observer::atlanta(), 2458828.0);
    ASSERT_TRUE(good1.ok() && good2.ok());
    // Exact equality is meant: equal inputs must give equal angles, with no tolerance.
    EXPECT_EQ(good1->altitude_deg, good2->altitude_deg);
    EXPECT_EQ(good1->azimuth_deg, good2->azimuth_deg);
}

}  // namespace
}  // namespace corvane
