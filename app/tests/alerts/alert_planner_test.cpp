// When pass alerts come, with the time given: before the rise, at the rise, once each, and
// never for a pass already under way when first seen or already over.

#include <gtest/gtest.h>

#include <vector>

#include "backend/alerts/alert_planner.hpp"

namespace corvane {
namespace {

constexpr double kMinute = 1.0 / 1440.0;
constexpr double kRise = 2459747.5;  // an arbitrary instant

AlertCandidate pass(double rise_jd, bool visible = true, int64_t norad_id = 25544) {
    AlertCandidate c;
    c.satellite = "ISS (ZARYA)";
    c.norad_id = norad_id;
    c.pass.rise_jd = rise_jd;
    c.pass.peak_jd = rise_jd + 3 * kMinute;
    c.pass.set_jd = rise_jd + 6 * kMinute;
    c.visibility.visible = visible;
    c.appear_az_deg = 300.0;
    return c;
}

using Kinds = std::vector<AlertKind>;

Kinds kinds(const std::vector<PassAlert>& alerts) {
    Kinds out;
    for (const auto& a : alerts) out.push_back(a.kind);
    return out;
}

TEST(AlertPlanner, BeforeTheRiseThenAtTheRiseOnceEach) {
    AlertPlanner planner;
    const std::vector<AlertCandidate> plan{pass(kRise)};
    // Ticks every 10 seconds from 20 minutes before the rise to after the set.
    std::vector<std::pair<double, AlertKind>> heard;
    for (double t = kRise - 20 * kMinute; t < kRise + 10 * kMinute; t += kMinute / 6) {
        for (const auto& alert : planner.due(t, plan, 10)) heard.emplace_back(t, alert.kind);
    }
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].second, AlertKind::before);
    EXPECT_NEAR(heard[0].first, kRise - 10 * kMinute, kMinute / 6 + 1e-9);
    EXPECT_GE(heard[0].first, kRise - 10 * kMinute - 1e-9);
    EXPECT_EQ(heard[1].second, AlertKind::rise);
    EXPECT_NEAR(heard[1].first, kRise, kMinute / 6 + 1e-9);
    EXPECT_GE(heard[1].first, kRise);
}

TEST(AlertPlanner, TheAlertCarriesThePassAndTheLeadTime) {
    AlertPlanner planner;
    const auto alerts = planner.due(kRise - 5 * kMinute, {pass(kRise)}, 10);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, AlertKind::before);
    EXPECT_EQ(alerts[0].lead_min, 10);
    EXPECT_EQ(alerts[0].satellite, "ISS (ZARYA)");
    EXPECT_EQ(alerts[0].norad_id, 25544);
    EXPECT_EQ(alerts[0].pass.rise_jd, kRise);
    EXPECT_EQ(alerts[0].appear_az_deg, 300.0);
}

TEST(AlertPlanner, Scenarios) {
    struct Tick {
        double at;       // minutes from the rise
        Kinds expected;
    };
    struct Case {
        const char* what;
        int lead_min;
        bool visible;
        std::vector<Tick> ticks;
    };
    using K = AlertKind;
    for (const Case& c : std::vector<Case>{
             {"first seen under way: nothing, then or later", 10, true, {{1, {}}, {2, {}}, {5.9, {}}}},
             {"first seen over: nothing", 10, true, {{7, {}}}},
             {"started inside the lead time: the reminder at once", 10, true, {{-4, {K::before}}, {-3, {}}, {0, {K::rise}}}},
             {"a pass that cannot be seen: nothing", 10, false, {{-10, {}}, {0, {}}, {1, {}}}},
             {"lead 0: the rise only", 0, true, {{-30, {}}, {-0.1, {}}, {0, {K::rise}}, {1, {}}}},
             {"asleep through the reminder, woken mid-pass: the rise only, late", 10, true,
              {{-30, {}}, {3, {K::rise}}, {4, {}}}},
             {"asleep through the whole pass: nothing replayed", 10, true, {{-30, {}}, {60, {}}, {61, {}}}},
             {"asleep from the reminder to after the set: no rise alert", 10, true,
              {{-9, {K::before}}, {30, {}}}},
             {"a clock set back does not repeat them", 10, true, {{-5, {K::before}}, {1, {K::rise}}, {-5, {}}, {1, {}}}},
         }) {
        AlertPlanner planner;
        for (const Tick& tick : c.ticks) {
            EXPECT_EQ(kinds(planner.due(kRise + tick.at * kMinute, {pass(kRise, c.visible)}, c.lead_min)), tick.expected)
                << c.what << " at " << tick.at << " min";
        }
    }
}

TEST(AlertPlanner, APassComputedAgainIsTheSamePass) {
    AlertPlanner planner;
    EXPECT_EQ(kinds(planner.due(kRise - 9 * kMinute, {pass(kRise)}, 10)), (Kinds{AlertKind::before}));
    // New element sets move the rise by some seconds: no second reminder, one rise alert.
    const double moved = kRise + 20.0 / 86400.0;
    EXPECT_TRUE(planner.due(kRise - 8 * kMinute, {pass(moved)}, 10).empty());
    EXPECT_TRUE(planner.due(kRise + 5.0 / 86400.0, {pass(moved)}, 10).empty()) << "not risen by the new figures";
    EXPECT_EQ(kinds(planner.due(moved + 1.0 / 86400.0, {pass(moved)}, 10)), (Kinds{AlertKind::rise}));
}

TEST(AlertPlanner, SatellitesAndPassesAreTheirOwn) {
    AlertPlanner planner;
    const std::vector<AlertCandidate> plan{pass(kRise, true, 25544), pass(kRise + 2 * kMinute, true, 48274),
                                           pass(kRise + 95 * kMinute, true, 25544)};
    EXPECT_EQ(planner.due(kRise - 7 * kMinute, plan, 10).size(), 2u) << "both reminders, each ten minutes ahead";
    const auto risen = planner.due(kRise + 3 * kMinute, plan, 10);
    ASSERT_EQ(risen.size(), 2u);
    EXPECT_EQ(risen[0].kind, AlertKind::rise);
    // The next orbit's pass has its own reminder.
    const auto next = planner.due(kRise + 86 * kMinute, plan, 10);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].kind, AlertKind::before);
    EXPECT_EQ(next[0].pass.rise_jd, kRise + 95 * kMinute);
}

}  // namespace
}  // namespace corvane
