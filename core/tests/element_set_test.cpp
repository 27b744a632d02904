#include <gtest/gtest.h>

#include <string>

#include "corvane/element_set.hpp"
#include "element_lines.hpp"

namespace corvane {
namespace {

using testing::kIss1;
using testing::kIss2;

using testing::with_checksum;

// The checksum is rewritten so that only the edited field can be at fault.
std::string edit(std::string line, std::size_t column, const std::string& text) {
    line.replace(column, text.size(), text);
    return with_checksum(line);
}

TEST(ParseElementSet, ReadsEveryFieldWithItsImpliedPoint) {
    const auto r = parse_element_set("ISS (ZARYA)", kIss1, kIss2);
    ASSERT_TRUE(r.ok()) << r.error().message;
    const ElementSet& s = r.value();
    EXPECT_EQ(s.object_name, "ISS (ZARYA)");
    EXPECT_EQ(s.catalog_number, 25544);
    EXPECT_EQ(s.classification, 'U');
    EXPECT_EQ(s.international_designator, "98067A");
    EXPECT_EQ(s.epoch_year_two_digit, 19);
    EXPECT_DOUBLE_EQ(s.epoch_day_of_year, 343.69339541);
    EXPECT_DOUBLE_EQ(s.mean_motion_dot, 0.00001764);
    EXPECT_DOUBLE_EQ(s.mean_motion_ddot, 0.0);
    EXPECT_DOUBLE_EQ(s.bstar, 0.38792e-4);
    EXPECT_EQ(s.ephemeris_type, 0);
    EXPECT_EQ(s.element_set_number, 999);
    EXPECT_DOUBLE_EQ(s.inclination_deg, 51.6439);
    EXPECT_DOUBLE_EQ(s.raan_deg, 211.2001);
    EXPECT_DOUBLE_EQ(s.eccentricity, 0.0007417);
    EXPECT_DOUBLE_EQ(s.arg_perigee_deg, 17.6667);
    EXPECT_DOUBLE_EQ(s.mean_anomaly_deg, 85.6398);
    EXPECT_DOUBLE_EQ(s.mean_motion_rev_per_day, 15.50103472);
    EXPECT_EQ(s.revolution_number, 20248);
    EXPECT_EQ(s.epoch, (UtcDateTime{2019, 12, 9, 16, 38, 29, 363'424'000}));
    EXPECT_EQ(s.epoch_seconds_since_2000, 629224709);
}

TEST(ParseElementSet, ExponentFormsAndSigns) {
    struct Case {
        std::string field;  // columns 34-61 of line 1: ndot, ddot, bstar
        double ndot, nddot, bstar;
    };
    for (const Case& c : {
             Case{"-.00000158  00000-0  10000-3", -0.00000158, 0.0, 0.1e-3},
             Case{" .00073094  13844-3  66816-4", 0.00073094, 0.13844e-3, 0.66816e-4},
             Case{"+.16154492  76267-5 -18678+3", 0.16154492, 0.76267e-5, -0.18678e3},
             Case{" .00000000  00000+0  00000+0", 0.0, 0.0, 0.0},
         }) {
        const auto r = parse_element_set("", edit(kIss1, 33, c.field), kIss2);
        ASSERT_TRUE(r.ok()) << c.field << ": " << r.error().message;
        EXPECT_DOUBLE_EQ(r->mean_motion_dot, c.ndot) << c.field;
        EXPECT_DOUBLE_EQ(r->mean_motion_ddot, c.nddot) << c.field;
        EXPECT_DOUBLE_EQ(r->bstar, c.bstar) << c.field;
    }
}

TEST(ParseElementSet, RejectsWithLineAndPlace) {
    std::string iss1_long = kIss1 + " ";
    std::string wrong_sum1 = kIss1;
    wrong_sum1.back() = '2';
    struct Case {
        const char* what;
        std::string line1, line2;
        int line;             // expected error line (0 for both)
        std::string message;  // expected part of the message
    };
    for (const Case& c : {
             Case{"short line 1", kIss1.substr(0, 68), kIss2, 1, "length is 68"},
             Case{"trailing blank", iss1_long, kIss2, 1, "length is 70"},
             Case{"line 2 short", kIss1, kIss2.substr(1), 2, "length"},
             Case{"swapped lines", kIss2, kIss1, 1, "line number"},
             Case{"line 2 number", kIss1, edit(kIss2, 0, "3"), 2, "line number"},
             Case{"wrong checksum", wrong_sum1, kIss2, 1, "checksum is 2, expected 1"},
             Case{"minus counts one", edit(kIss1, 33, "-").substr(0, 68) + "1", kIss2, 1,
                  "checksum is 1, expected 2"},
             Case{"letter checksum", kIss1.substr(0, 68) + "x", kIss2, 1, "checksum"},
             Case{"blank column 9", edit(kIss1, 8, "0"), kIss2, 1, "column 9 must be blank"},
             Case{"blank column 64", edit(kIss1, 63, "1"), kIss2, 1, "column 64"},
             Case{"blank column 52 of line 2", kIss1, edit(kIss2, 51, "1"), 2, "column 52"},
             Case{"catalogue numbers differ", kIss1, edit(kIss2, 2, "25545"), 0, "differ"},
             Case{"lower-case catalogue letter", edit(kIss1, 2, "a5544"), kIss2, 1, "catalogue number"},
             Case{"letter catalogue on one line only", edit(kIss1, 2, "A5544"), kIss2, 0, "differ"},
             Case{"blank designator", edit(kIss1, 9, "        "), kIss2, 1, "international"},
             Case{"epoch day letter", edit(kIss1, 24, "x"), kIss2, 1, "epoch day"},
             Case{"day zero", edit(kIss1, 20, "000.50000000"), kIss2, 1, "outside the year"},
             Case{"day 366 of 2019", edit(kIss1, 20, "366.00000000"), kIss2, 1, "outside"},
             Case{"ndot two points", edit(kIss1, 33, " .0000.764"), kIss2, 1, "first derivative"},
             Case{"ddot exponent", edit(kIss1, 44, " 00000x0"), kIss2, 1, "second derivative"},
             Case{"bstar blank", edit(kIss1, 53, "        "), kIss2, 1, "drag term"},
             Case{"ephemeris blank", edit(kIss1, 62, " "), kIss2, 1, "ephemeris type"},
             Case{"element number blank", edit(kIss1, 64, "    "), kIss2, 1, "element set number"},
             Case{"inclination", kIss1, edit(kIss2, 8, " 51.6a39"), 2, "inclination"},
             Case{"eccentricity blank", kIss1, edit(kIss2, 26, "00 7417"), 2, "eccentricity"},
             Case{"mean motion", kIss1, edit(kIss2, 52, "15.5010347-"), 2, "mean motion"},
             Case{"revolution number", kIss1, edit(kIss2, 63, "2024x"), 2, "revolution number"},
             Case{"non-ASCII", kIss1.substr(0, 7) + "\xC3\x9C" + kIss1.substr(8), kIss2, 1,
                  "ASCII"},
         }) {
        const auto r = parse_element_set("", c.line1, c.line2);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error().line, c.line) << c.what << ": " << r.error().message;
        EXPECT_NE(r.error().message.find(c.message), std::string::npos)
            << c.what << ": " << r.error().message;
    }
}

TEST(ParseElementSet, AlphaFiveCatalogueNumbers) {
    struct Case {
        std::string field;  // columns 3-7 of both lines
        int32_t number;     // 0: refused
    };
    for (const Case& c : {
             Case{"A0000", 100000}, Case{"A0001", 100001}, Case{"H9999", 179999},
             Case{"J0000", 180000}, Case{"N9999", 229999}, Case{"P0000", 230000},
             Case{"T0005", 270005}, Case{"Z9999", 339999}, Case{"99999", 99999},
             Case{"00694", 694}, Case{"  694", 694},
             Case{"a0001", 0}, Case{"z9999", 0}, Case{"I0001", 0}, Case{"O0001", 0},
             Case{"AA001", 0}, Case{"A 001", 0}, Case{"1A001", 0}, Case{"A001 ", 0},
         }) {
        const auto r = parse_element_set("", edit(kIss1, 2, c.field), edit(kIss2, 2, c.field));
        if (c.number == 0) {
            ASSERT_FALSE(r.ok()) << c.field;
            EXPECT_EQ(r.error().line, 1) << c.field;
            EXPECT_NE(r.error().message.find("catalogue number"), std::string::npos) << r.error().message;
        } else {
            ASSERT_TRUE(r.ok()) << c.field << ": " << r.error().message;
            EXPECT_EQ(r->catalog_number, c.number) << c.field;
        }
    }
}

TEST(ParseElementSet, Epochs) {
    struct Case {
        std::string field;  // columns 19-32: two-digit year and day
        UtcDateTime expected;
        int64_t seconds_since_2000;
    };
    for (const Case& c : {
             Case{"00001.00000000", {2000, 1, 1, 0, 0, 0, 0}, 0},
             Case{"56001.50000000", {2056, 1, 1, 12, 0, 0, 0}, 1767268800},
             Case{"57001.00000000", {1957, 1, 1, 0, 0, 0, 0}, -1356912000},
             Case{"99365.99999999", {1999, 12, 31, 23, 59, 59, 999'136'000}, 0},
             Case{"20366.00000000", {2020, 12, 31, 0, 0, 0, 0}, 662688000},
             Case{"20060.00000000", {2020, 2, 29, 0, 0, 0, 0}, 636249600},
             // 0.0109375 day is exactly 945 s; a double product gives 944.9999999999999.
             Case{"19123.01093750", {2019, 5, 3, 0, 15, 45, 0}, 610157745},
             Case{"19123.99998843", {2019, 5, 3, 23, 59, 59, 352000}, 610243199},
         }) {
        const auto r = parse_element_set("", edit(kIss1, 18, c.field), kIss2);
        ASSERT_TRUE(r.ok()) << c.field << ": " << r.error().message;
        EXPECT_EQ(r->epoch.year, c.expected.year) << c.field;
        EXPECT_EQ(r->epoch.month, c.expected.month) << c.field;
        EXPECT_EQ(r->epoch.day, c.expected.day) << c.field;
        EXPECT_EQ(r->epoch.hour, c.expected.hour) << c.field;
        EXPECT_EQ(r->epoch.minute, c.expected.minute) << c.field;
        EXPECT_EQ(r->epoch.second, c.expected.second) << c.field;
        EXPECT_NEAR(r->epoch.nanosecond, c.expected.nanosecond, 1) << c.field;
        EXPECT_EQ(r->epoch_seconds_since_2000, c.seconds_since_2000) << c.field;
    }
}

TEST(ElementSetEpoch, Rfc3339TextWithTheDigitsItNeeds) {
    struct Case {
        UtcDateTime epoch;
        const char* text;
    };
    for (const Case& c : {
             Case{{2022, 6, 15, 23, 35, 23, 889'696'000}, "2022-06-15T23:35:23.889696Z"},
             Case{{2019, 12, 9, 16, 38, 29, 363'424'000}, "2019-12-09T16:38:29.363424Z"},
             Case{{2000, 1, 1, 0, 0, 0, 0}, "2000-01-01T00:00:00Z"},
             Case{{1999, 12, 31, 23, 59, 59, 500'000'000}, "1999-12-31T23:59:59.500Z"},
             Case{{2056, 2, 29, 1, 2, 3, 1}, "2056-02-29T01:02:03.000000001Z"},
         }) {
        ElementSet set;
        set.epoch = c.epoch;
        EXPECT_EQ(epoch_utc_text(set), c.text);
    }
}

TEST(ParseElementSet, RealSetsFromTheVerificationFile) {
    struct Case {
        std::string line1, line2;
        bool accepted;
    };
    for (const Case& c : {
             Case{"1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753",
                  "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667", true},
             Case{"1 29141U 85108AA  06170.26783845  .99999999  00000-0  13519-0 0   718",
                  "2 29141  82.4288 273.4882 0015848 277.2124  83.9133 15.93343074  6828", true},
             // Blank fields: designator and ephemeris type.
             Case{"1 11801U          80230.29629788  .01431103  00000-0  14311-1      13",
                  "2 11801  46.7916 230.4354 7318036  47.4722  10.4117  2.28537848    13", false},
             Case{"1 88888U          80275.98708465  .00073094  13844-3  66816-4 0    87",
                  "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518  1058", false},
             // Wrong checksum on line 1.
             Case{"1 33334U 78066F   06174.85818871  .00000620  00000-0  10000-3 0  6809",
                  "2 33334  68.4714 236.1303 5602877 123.7484 302.5767  0.00001000 67521", false},
         }) {
        const auto r = parse_element_set("", c.line1, c.line2);
        EXPECT_EQ(r.ok(), c.accepted) << c.line1 << (r.ok() ? "" : "\n" + r.error().message);
    }
}

}  // namespace
}  // namespace corvane
