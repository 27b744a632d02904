#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "backend/api/api_documents.hpp"

namespace corvane {
namespace {

TEST(CompassDir, WholeDegreeSectors) {
    struct Case { double az_deg; const char* dir; };
    for (const Case c : {Case{0, "N"}, {22.99, "N"}, {23, "NE"}, {67.9, "NE"}, {68, "E"}, {112.99, "E"},
                         {113, "SE"}, {158, "S"}, {202.5, "S"}, {203, "SW"}, {248, "W"}, {292.9, "W"},
                         {293, "NW"}, {337.99, "NW"}, {338, "N"}, {359.9, "N"}, {360, "N"}, {405, "NE"},
                         {-90, "W"}, {-1e-15, "N"}, {-0.5, "N"}, {-337, "NE"}, {1e300, "N"},
                         {std::numeric_limits<double>::quiet_NaN(), "N"},
                         {std::numeric_limits<double>::infinity(), "N"}}) {
        EXPECT_EQ(compass_dir(c.az_deg), c.dir) << c.az_deg;
    }
}

TEST(PassDocument, RoundsHalvesAwayFromZero) {
    struct Case { double value; double whole; double tenth; };
    for (const Case c : {Case{423.5, 424.0, 423.5}, {423.49, 423.0, 423.5}, {45.25, 45.0, 45.3},
                         {45.24, 45.0, 45.2}, {-0.5, -1.0, -0.5}, {0.05, 0.0, 0.1}, {89.96, 90.0, 90.0}}) {
        EXPECT_EQ(round_whole(c.value), c.whole) << c.value;
        EXPECT_EQ(round_tenth(c.value), c.tenth) << c.value;
    }
}

TEST(PassDocument, KeysSortedAndEntriesRounded) {
    PassReport report{14.0, 10.0, "Atlanta, GA", "ISS (ZARYA)", {}};
    EXPECT_EQ(pass_document(report),
              R"j({"days":14.0,"min_peak_alt_deg":10.0,"observer":"Atlanta, GA","passes":[],"satellite":"ISS (ZARYA)"})j");

    report.days = std::nan("");
    report.passes = {Pass{"2024-03-05T07:04:09Z", "2024-03-05T07:09:40Z", "2024-03-05T07:11:12Z",
                          0.0, 45.25, 22.99, 338.0, 423.5},
                     Pass{"r", "p", "s", -90.0, 10.04, 23.0, 359.9, 61.0}};
    EXPECT_EQ(pass_document(report),
              R"j({"days":null,"min_peak_alt_deg":10.0,"observer":"Atlanta, GA","passes":[)j"
              R"j({"duration_s":424.0,"peak_alt_deg":45.3,"peak_dir":"N","peak_utc":"2024-03-05T07:09:40Z",)j"
              R"j("rise_dir":"N","rise_utc":"2024-03-05T07:04:09Z","set_dir":"N","set_utc":"2024-03-05T07:11:12Z"},)j"
              R"j({"duration_s":61.0,"peak_alt_deg":10.0,"peak_dir":"NE","peak_utc":"p","rise_dir":"W",)j"
              R"j("rise_utc":"r","set_dir":"N","set_utc":"s"}],"satellite":"ISS (ZARYA)"})j");
}

TEST(SmallDocuments, ExactText) {
    EXPECT_EQ(health_document("0.1.0"), R"({"service":"corvane-app","status":"ok","version":"0.1.0"})");
    EXPECT_EQ(tle_count_document(0), R"({"tle_count":0})");
    EXPECT_EQ(error_document("'FOO' not found"), R"({"error":"'FOO' not found"})");
    EXPECT_EQ(error_document("'a\"b' not found"), R"({"error":"'a\"b' not found"})");
    EXPECT_EQ(observer_document(Observer::atlanta()),
              R"({"name":"Atlanta, GA","latitude_deg":33.749,"longitude_deg":-84.388,"elevation_m":320.0})");
}

}  // namespace
}  // namespace corvane
