#include <gtest/gtest.h>

#include "backend/elements/element_catalogue.hpp"
#include "backend/files/read_file.hpp"
#include "corvane/tle_text.hpp"

namespace corvane {
namespace {

const ElementList& visual() {
    static const ElementList sets = parse_element_text(read_whole_file(CORVANE_TESTDATA_DIR "/tle/visual_2022.txt").value());
    return sets;
}

// A set of the test data under another name and number, its epoch moved to second `second`
// of 2022-06-15 00:00 (plus nanoseconds).
NamedElementSet set(const std::string& name, int32_t number, int second, int32_t nanosecond = 0) {
    NamedElementSet entry = visual()[0];
    entry.name = name;
    entry.set.catalog_number = number;
    entry.set.epoch = UtcDateTime{2022, 6, 15, second / 3600, second / 60 % 60, second % 60, nanosecond};
    return entry;
}

struct Placed {
    std::string name;
    std::string source;
    friend bool operator==(const Placed&, const Placed&) = default;
};

std::vector<Placed> placed(const ElementCatalogue& catalogue) {
    std::vector<Placed> out;
    for (std::size_t i = 0; i < catalogue.sets.size(); ++i) out.push_back({catalogue.sets[i].name, catalogue.source_text(i)});
    return out;
}

TEST(ElementCatalogue, TheLaterEpochWinsInThePlaceTheNumberFirstHad) {
    const SourceSets a = prepare_sets({set("A1", 1, 100), set("A2", 2, 100), set("A3", 3, 100)});
    const SourceSets b = prepare_sets({set("B4", 4, 0), set("B2 newer", 2, 101), set("B1 older", 1, 99)});
    const SourceSets c = prepare_sets({set("C2 by a nanosecond", 2, 101, 1), set("C3 same epoch", 3, 100)});
    const std::vector<SourceContribution> sources = {{"a", &a}, {"b", &b}, {"missing", nullptr}, {"c", &c}};

    const ElementCatalogue united = unite_sources(sources);
    EXPECT_EQ(placed(united), (std::vector<Placed>{{"A1", "a"}, {"C2 by a nanosecond", "c"}, {"A3", "a"}, {"B4", "b"}}));
    EXPECT_EQ(united.sources, (std::vector<std::string>{"a", "b", "missing", "c"}));
    ASSERT_EQ(united.prepared.size(), united.sets.size());
    for (std::size_t i = 0; i < united.sets.size(); ++i) {
        EXPECT_TRUE(united.prepared[i].has_value()) << united.sets[i].name;
        EXPECT_EQ(united.source_of.at(i) < united.sources.size(), true);
    }
}

TEST(ElementCatalogue, EpochsCompareAcrossDaysYearsAndTheCentury) {
    const auto key = [](UtcDateTime t) {
        NamedElementSet entry = visual()[0];
        entry.set.epoch = t;
        return epoch_key(entry.set);
    };
    EXPECT_LT(key({1999, 12, 31, 23, 59, 59, 999'999'999}), key({2000, 1, 1, 0, 0, 0, 0}));
    EXPECT_LT(key({2022, 6, 15, 23, 59, 59, 0}), key({2022, 6, 16, 0, 0, 0, 0}));
    EXPECT_LT(key({2022, 6, 15, 0, 0, 1, 0}), key({2022, 6, 15, 0, 0, 1, 1}));
    EXPECT_EQ(key({1970, 1, 1, 0, 0, 10, 5}), (std::pair<int64_t, int32_t>{10, 5}));
}

TEST(ElementCatalogue, OneSourceKeepsItsOrderAndEverySet) {
    ElementList sets = visual();
    sets.push_back(sets[0]);  // the same number twice, as a tool may hand in
    const ElementCatalogue catalogue = catalogue_of(sets, "tool");
    ASSERT_EQ(catalogue.sets.size(), 81u);
    EXPECT_EQ(catalogue.sets.back().name, "ISS (ZARYA)");
    EXPECT_EQ(catalogue.source_text(80), "tool");
    EXPECT_EQ(catalogue.prepared.size(), 81u);
}

}  // namespace
}  // namespace corvane
