// The standard SGP4/SDP4 verification run (WGS-72) against its published TEME vectors,
// plus the propagator's own error values and value semantics.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corvane/sgp4.hpp"
#include "sgp4_lenient_elements.hpp"

namespace {

using corvane::ElementSet;
using corvane::sgp4::Satellite;
using corvane::testing::lenient_element_set;

// Ends in a slash because the readers append bare file names to it.
const std::string kDir = std::string(CORVANE_TESTDATA_DIR) + "/sgp4-verification/";

struct VerificationCase {
    ElementSet elements;
    double start_min = 0, stop_min = 0, step_min = 0;
};

// One printed state: minutes since the epoch, position in km and velocity in km/s. The members
// have no defaults, so a row is stored only after all seven numbers were read.
struct ReferenceRow {
    double t_min;
    double r[3];
    double v[3];
};

struct ReferenceBlock {
    int catalog_number;
    std::vector<ReferenceRow> rows;
};

// A file that cannot be opened gives an empty list, not an error; the count checks in the
// verification test are what catch it.
std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // getline removes only the line feed, so a file with CRLF endings would otherwise leave a
        // carriage return on each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<VerificationCase> read_cases() {
    std::vector<VerificationCase> cases;
    std::string line1;
    for (const std::string& line : read_lines(kDir + "SGP4-VER.TLE")) {
        if (line.rfind("1 ", 0) == 0) line1 = line;
        if (line.rfind("2 ", 0) != 0) continue;
        VerificationCase c;
        c.elements = lenient_element_set("", line1, line);
        // Start, stop and step minutes follow the element columns of line 2.
        std::istringstream extra(line.size() > 69 ? line.substr(69) : "");
        extra >> c.start_min >> c.stop_min >> c.step_min;
        cases.push_back(c);
    }
    return cases;
}

std::vector<ReferenceBlock> read_reference() {
    std::vector<ReferenceBlock> blocks;
    for (const std::string& line : read_lines(kDir + "tcppver.out")) {
        std::istringstream in(line);
        // A header line is told by its "xx" and opens a new block; the number rows after it belong
        // to that block until the next header.
        if (line.find("xx") != std::string::npos) {
            ReferenceBlock b;
            in >> b.catalog_number;
            blocks.push_back(b);
            continue;
        }
        ReferenceRow row;
        // The empty check comes first because back() needs a block. Lines that do not start with
        // seven numbers are dropped, and further columns on a good row are ignored.
        if (blocks.empty() || !(in >> row.t_min >> row.r[0] >> row.r[1] >> row.r[2] >> row.v[0] >>
                                row.v[1] >> row.v[2]))
            continue;
        blocks.back().rows.push_back(row);
    }
    return blocks;
}

// The times the reference driver visits: the epoch first, then start to stop by repeated
// addition of the step, the last one clamped to stop.
std::vector<double> case_times(const VerificationCase& c) {
    std::vector<double> times{0.0};
    double t = c.start_min;
    // Steps back once because the loop adds before it stores. Start 100, stop 250, step 60 goes
    // back to 40 and then stores 100, 160, 220 and 250, the last cut from 280. A start of zero is
    // not stepped back, since the epoch is already in the list and would appear twice.
    if (std::fabs(t) > 1.0e-8) t -= c.step_min;
    // The step must be positive whenever stop lies after start, or t would never reach stop.
    while (t < c.stop_min) {
        t += c.step_min;
        if (t > c.stop_min) t = c.stop_min;
        times.push_back(t);
    }
    return times;
}

// Keeps the largest error seen and the place it occurred. A tie keeps the earlier place, and if no
// error exceeds zero the place stays empty.
struct Worst {
    double error = 0;
    std::string where;

    void update(double e, const std::string& at) {
        if (!(e <= error)) {
            error = e;
            where = at;
        }
    }
};

// Walks cases and reference blocks side by side, matching the k-th time of a case with the k-th
// row of its block. Problems are collected as text and reported after the loop, so one bad case
// does not hide the others.
TEST(Sgp4Verification, MatchesReferenceVectorsAtEveryStep) {
    const std::vector<VerificationCase> cases = read_cases();
    const std::vector<ReferenceBlock> reference = read_reference();
    ASSERT_EQ(cases.size(), 33u);
    // The two files are paired by position only, so equal counts are needed before indexing; the
    // catalogue number check in the loop then confirms each pair.
    ASSERT_EQ(reference.size(), cases.size());

    Worst position_km;
    Worst velocity_km_s;
    std::vector<std::string> failures;
    int compared = 0;

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const VerificationCase& c = cases[i];
        const ReferenceBlock& ref = reference[i];
        const std::string name = "case " + std::to_string(i) + " (" +
                                 std::to_string(c.elements.catalog_number) + ")";
        ASSERT_EQ(ref.catalog_number, c.elements.catalog_number) << name;

        auto sat = Satellite::init(c.elements, corvane::sgp4::wgs72());
        if (!sat) {
            failures.push_back(name + ": init failed: " + sat.error().message);
            continue;
        }
        const std::vector<double> times = case_times(c);
        for (std::size_t k = 0; k < times.size(); ++k) {
            const double t = times[k];
            const std::string at = name + " at t=" + std::to_string(t) + " min";
            const auto state = sat->propagate(t);
            if (k >= ref.rows.size()) {
                // The reference stopped here because its propagator failed: so must ours.
                if (state) failures.push_back(at + ": expected an error, got a state");
                break;
            }
            if (!state) {
                // The reference driver prints its epoch line even when the propagator fails
                // there (with stale numbers), and then stops.
                if (k == 0 && ref.rows.size() == 1) break;
                failures.push_back(at + ": error " + std::to_string(state.error().code) + " " +
                                   state.error().message);
                break;
            }
            const ReferenceRow& row = ref.rows[k];
            // Confirms that the row belongs to this time before comparing vectors. After one
            // mismatch the following rows would be out of step as well, so the case ends here.
            if (std::fabs(row.t_min - t) > 1e-6) {
                failures.push_back(at + ": reference row is for t=" + std::to_string(row.t_min));
                break;
            }
            double dr = 0, dv = 0;
            for (int j = 0; j < 3; ++j) {
                // The error is the largest single component, not the length of the difference:
                // offsets of 3e-6, 4e-6 and 0 km count as 4e-6, not 5e-6.
                dr = std::max(dr, std::fabs(state->position_km[j] - row.r[j]));
                dv = std::max(dv, std::fabs(state->velocity_km_s[j] - row.v[j]));
            }
            position_km.update(dr, at);
            velocity_km_s.update(dv, at);
            ++compared;
        }
    }

    for (const std::string& f : failures) ADD_FAILURE() << f;
    // 1e-5 km is one centimetre, and the velocity limit below, 1e-8 km/s, is a hundredth of a
    // millimetre per second.
    EXPECT_LE(position_km.error, 1e-5) << "worst position error (km) " << position_km.error
                                       << " at " << position_km.where;
    EXPECT_LE(velocity_km_s.error, 1e-8) << "worst velocity error (km/s) " << velocity_km_s.error
                                         << " at " << velocity_km_s.where;
    // Guards against an empty success: if most cases stopped early, the worst errors could stay
    // small with little compared.
    EXPECT_GT(compared, 600);
    std::ostringstream worst;
    worst << position_km.error << " km at " << position_km.where << "; " << velocity_km_s.error
          << " km/s at " << velocity_km_s.where;
    // Puts the worst errors in the test report even when the run passes, so a slow loss of
    // accuracy can be seen before a limit is reached.
    RecordProperty("worst", worst.str());
}

// A valid near-Earth set, returned by value so that each test can spoil fields of its own copy.
// The drag field 38792-4 reads as 0.38792e-4.
ElementSet iss() {
    return lenient_element_set("ISS (ZARYA)",
                               "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991",
                               "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482");
}

// Each case spoils one field and leaves the others at ordinary values, so the code returned can
// only come from that field: 1 for eccentricity, 2 for mean motion, 0 for the epoch day.
TEST(Sgp4Init, RefusesElementsTheTheoryCannotStartFrom) {
    struct Case {
        const char* what;
        double eccentricity;
        double mean_motion_rev_per_day;
        double epoch_day_of_year;
        int code;
    };
    for (const Case& c : {
             Case{"eccentricity 1", 1.0, 15.5, 100.5, 1},
             Case{"negative eccentricity", -0.1, 15.5, 100.5, 1},
             Case{"NaN eccentricity", std::nan(""), 15.5, 100.5, 1},
             Case{"zero mean motion", 0.001, 0.0, 100.5, 2},
             Case{"negative mean motion", 0.001, -1.0, 100.5, 2},
             Case{"infinite mean motion", 0.001, INFINITY, 100.5, 2},
             Case{"NaN epoch day", 0.001, 15.5, std::nan(""), 0},
             Case{"negative epoch day", 0.001, 15.5, -3.0, 0},
         }) {
        ElementSet e = iss();
        e.eccentricity = c.eccentricity;
        e.mean_motion_rev_per_day = c.mean_motion_rev_per_day;
        e.epoch_day_of_year = c.epoch_day_of_year;
        const auto sat = Satellite::init(e, corvane::sgp4::wgs84());
        ASSERT_FALSE(sat.ok()) << c.what;
        EXPECT_EQ(sat.error().code, c.code) << c.what;
        EXPECT_FALSE(sat.error().message.empty()) << c.what;
    }
}

TEST(Sgp4Propagate, ReportsEachStepErrorWithItsCode) {
    // Verification sets that fail: high drag decays (6), a near-parabolic orbit whose
    // semi-latus rectum goes negative (4), a period of 100 years whose lunar-solar terms push
    // the eccentricity out of range (3).
    struct Case {
        const char* line1;
        const char* line2;
        double t_min;
        int code;
    };
    for (const Case& c : {
             Case{"1 29141U 85108AA  06170.26783845  .99999999  00000-0  13519-0 0   718",
                  "2 29141  82.4288 273.4882 0015848 277.2124  83.9133 15.93343074  6828", 440.0, 6},
             Case{"1 33333U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534",
                  "2 33333  96.4736 157.9986 9950000 244.0492 110.6523  4.00004038 10708", 25.0, 4},
             Case{"1 33334U 78066F   06174.85818871  .00000620  00000-0  10000-3 0  6809",
                  "2 33334  68.4714 236.1303 5602877 123.7484 302.5767  0.00001000 67521", 0.0, 3},
         }) {
        const auto sat = Satellite::init(lenient_element_set("", c.line1, c.line2),
                                         corvane::sgp4::wgs72());
        // Initialisation has to accept these sets, since the errors tested here belong to
        // propagation. The third one fails at 0 minutes, so even the epoch itself can be refused.
        ASSERT_TRUE(sat.ok()) << c.line1;
        const auto state = sat->propagate(c.t_min);
        ASSERT_FALSE(state.ok()) << c.line1;
        EXPECT_EQ(state.error().code, c.code) << c.line1;
        EXPECT_FALSE(state.error().message.empty());
    }
}

// Covers copy construction, move construction and assignment over an existing object. The
// moved-from copy is not used again.
TEST(Sgp4Propagate, CopiesAndMovesPropagateAlike) {
    auto made = Satellite::init(iss(), corvane::sgp4::wgs84());
    ASSERT_TRUE(made.ok());
    const Satellite original = *made;
    Satellite copy = original;
    Satellite moved = std::move(copy);
    Satellite assigned = moved;
    assigned = original;
    // The original is in the list too, which checks that calling propagate twice on one object
    // gives the same state.
    for (const Satellite* s : std::vector<const Satellite*>{&original, &moved, &assigned}) {
        const auto a = original.propagate(90.0);
        const auto b = s->propagate(90.0);
        ASSERT_TRUE(a.ok() && b.ok());
        EXPECT_EQ(a->position_km, b->position_km);
        EXPECT_EQ(a->velocity_km_s, b->velocity_km_s);
    }
}

TEST(Sgp4Propagate, NonFiniteOrFarTimeNeverHangsOrGivesAFinitePosition) {
    // A 24-hour resonant orbit, whose resonance terms are integrated step by step: 1e15
    // minutes would take some 1.4e12 steps.
    const auto sat = Satellite::init(
        lenient_element_set("", "1 28626U 05008A   06176.46683397 -.00000205  00000-0  10000-3 0  2190",
                            "2 28626   0.0019 286.9433 0000335  13.7918  55.6504  1.00270176  4891"),
        corvane::sgp4::wgs84());
    ASSERT_TRUE(sat.ok());
    // Either an error or a non-finite position is accepted; a finite one would pass for a real
    // answer. The last value, about 380 years before the epoch, tests the backward direction with
    // a time that is still an ordinary number.
    for (double t : {double(INFINITY), -double(INFINITY), std::nan(""), 1e15, -2e8}) {
        const auto state = sat->propagate(t);
        if (state.ok()) {
            EXPECT_FALSE(std::isfinite(state->position_km[0])) << t;
        }
    }
}

TEST(Sgp4Propagate, ElementsThatOverflowTheTheoryFailInsteadOfGivingNaN) {
    // Finite and accepted by every format, but far outside any orbit: the theory overflows.
    struct Case {
        const char* what;
        double mean_motion_rev_per_day;
        double bstar;
    };
    // All these inputs are finite doubles, but their powers need not be: 1e300 squared is beyond
    // the double limit of about 1.8e308, and 1.5e140 overflows when cubed.
    for (const Case& c : {
             Case{"mean motion of 1.5e140 rev/day", 1.5460212777e140, 0.21359e-3},
             Case{"mean motion of 1e300 rev/day", 1e300, 0.21359e-3},
             Case{"drag term of 1e300", 15.5, 1e300},
         }) {
        ElementSet e = iss();
        e.mean_motion_rev_per_day = c.mean_motion_rev_per_day;
        e.bstar = c.bstar;
        const auto sat = Satellite::init(e, corvane::sgp4::wgs84());
        if (!sat.ok()) continue;  // refusing at the start is as sound
        for (double t_min : {0.0, 90.0, 1440.0}) {
            const auto state = sat->propagate(t_min);
            if (!state.ok()) {
                EXPECT_FALSE(state.error().message.empty()) << c.what;
                continue;
            }
            // A state reported as good must have all six components finite, at the epoch as well
            // as 90 minutes and a day later.
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(std::isfinite(state->position_km[i])) << c.what << " at " << t_min;
                EXPECT_TRUE(std::isfinite(state->velocity_km_s[i])) << c.what << " at " << t_min;
            }
        }
    }
}

TEST(Sgp4Gravity, Wgs84MatchesTheApplicationConstants) {
    const auto& g = corvane::sgp4::wgs84();
    EXPECT_EQ(g.radius_km, 6378.137);
    // Neighbouring doubles near 0.074 are about 1.4e-17 apart, so this tolerance accepts only the
    // nearest double to the written constant.
    EXPECT_NEAR(g.xke, 0.07436685316871385, 1e-17);
    EXPECT_EQ(g.j2, 0.00108262998905);
}

}  // namespace
