// The committed star places (testdata/sky/star_places.json, which ports of the star step
// check themselves against) are what compute_sky lists, bit for bit. That the file is what
// its program writes now is the ctest fixture.star_places_current.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/files/read_file.hpp"
#include "backend/sky/compute_sky.hpp"
#include "backend/sky/travel_clock.hpp"
#include "corvane/time.hpp"

namespace corvane {
namespace {

TEST(StarPlacesFixture, IsWhatComputeSkyLists) {
    const auto fixture = nlohmann::json::parse(read_whole_file(CORVANE_TESTDATA_DIR "/sky/star_places.json").value());
    std::vector<Star> stars;
    for (const auto& row : fixture.at("stars")) {
        stars.push_back({row.at(0).get<int32_t>(), std::nullopt, row.at(1).get<double>(), row.at(2).get<double>(), 0.0});
    }
    ASSERT_GT(stars.size(), 200u);

    const auto& cases = fixture.at("cases");
    ASSERT_EQ(cases.size(), 8u);
    for (const auto& c : cases) {
        const std::string stamp = c.at("timestamp_utc").get<std::string>();
        const auto& o = c.at("observer");
        const Observer observer{o.at("name").get<std::string>(), o.at("latitude_deg").get<double>(),
                                o.at("longitude_deg").get<double>(), o.at("elevation_m").get<double>()};
        const bool precise = c.at("precise").get<bool>();
        const std::string label = stamp + " " + observer.name + (precise ? " precise" : " plain");

        // The instant a reader takes from the stamp gives the fixture's Julian Date exactly.
        const SkyInstant instant = sky_instant_from_rfc3339(stamp).value();
        EXPECT_EQ(Time::from_epoch(instant).jd_utc, c.at("jd").get<double>()) << label;

        const SkyState sky = compute_sky(observer, stars, {}, SkyClock::fixed(instant), {precise, true}).value();
        EXPECT_EQ(sky.timestamp_utc, stamp);
        const auto& places = c.at("altaz");
        ASSERT_EQ(places.size(), stars.size()) << label;
        std::size_t listed = 0;
        for (std::size_t i = 0; i < stars.size(); ++i) {
            const double altitude = places[i].at(0).get<double>();
            if (!(altitude > 0.0)) continue;
            ASSERT_LT(listed, sky.stars.size()) << label;
            const StarDto& star = sky.stars[listed++];
            EXPECT_EQ(star.hip, stars[i].hip) << label;
            EXPECT_EQ(star.altitude_deg, altitude) << label << " HIP " << star.hip;
            EXPECT_EQ(star.azimuth_deg, places[i].at(1).get<double>()) << label << " HIP " << star.hip;
        }
        EXPECT_EQ(listed, sky.stars.size()) << label;
        EXPECT_GT(listed, 50u) << label;
    }
}

}  // namespace
}  // namespace corvane
