// The offline place search over a few rows of the real table (testdata/places/places.tsv).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/files/read_file.hpp"
#include "backend/places/place_directory.hpp"
#include "backend/places/place_index.hpp"

namespace corvane {
namespace {

using Names = std::vector<std::string>;

const PlaceIndex& test_places() {
    static const PlaceIndex index =
        PlaceIndex::parse(read_whole_file(CORVANE_TESTDATA_DIR "/places/places.tsv").value()).value();
    return index;
}

Names names(const std::vector<PlaceMatch>& matches) {
    Names out;
    for (const auto& m : matches) out.emplace_back(m.name);
    return out;
}

TEST(PlaceSearch, WordPrefixesInOrderMostPopulousFirst) {
    const auto check = [](const char* query, Names expected) {
        EXPECT_EQ(names(test_places().search(query, 10)), expected) << "query: " << query;
    };
    check("sao p", {"São Paulo", "São Pedro", "São Paulo de Olivença"});
    check("SAO PAULO", {"São Paulo", "São Paulo de Olivença"});
    check("são", {"São Paulo", "São Pedro", "São Paulo de Olivença"});
    check("paulo", {"São Paulo", "Paulo Afonso", "São Paulo de Olivença"});
    check("tromso", {"Tromsø"});
    check("TROMSØ", {"Tromsø"});
    check("new y", {"New York City"});
    check("york", {"New York City", "York", "Yorkton"});
    check("new", {"New York City", "New Delhi", "Newark"});
    check("de janeiro", {"Rio de Janeiro"});
    check("st. l", {"St. Louis"});
    check("st louis", {"St. Louis"});
    check("o'fallon", {"O'Fallon"});
    check("ofal", {"O'Fallon"});
    check("saint etienne", {"Saint-Étienne"});
    check("lodz", {"Łódź"});
    check("giessen", {"Gießen"});
    check("aero", {"Ærøskøbing"});
    check("sankt p", {"Sankt Pölten"});
    // Words must follow each other, in the query's order.
    check("rio janeiro", {});
    check("paulo sao", {});
    check("york new", {});
    // Nothing to look for.
    check("", {});
    check("  - ", {});
    check("zzz", {});
}

TEST(PlaceSearch, LimitAndTheFieldsOfAMatch) {
    EXPECT_EQ(names(test_places().search("s", 2)), (Names{"São Paulo", "Sydney"}));
    EXPECT_TRUE(test_places().search("s", 0).empty());
    const auto found = test_places().search("sao paulo", 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].country, "BR");
    EXPECT_EQ(found[0].region, "São Paulo");
    EXPECT_EQ(found[0].time_zone, "America/Sao_Paulo");
    EXPECT_EQ(found[0].population, 10021295u);
    EXPECT_EQ(found[0].latitude_deg, -23.5475);
    EXPECT_EQ(found[0].longitude_deg, -46.63611);
    // A region GeoNames does not name is empty.
    EXPECT_EQ(test_places().search("tromso", 1).at(0).region, "");
}

TEST(PlaceTable, AMalformedTableNamesTheLine) {
    const std::string head = "corvane-places 1\n# note\nzones 1\nEurope/Oslo\nregions 1\n\nplaces 1\n";
    struct Case {
        std::string text;
        std::string error;
    };
    for (const Case& c : {Case{"hello\n", "line 1: not a place table"},
                          {"corvane-places 1\nzones x\n", "line 2: expected \"zones COUNT\""},
                          {head, "line 8: the table ends early"},
                          {head + "Oslo\tNO\t0\t0\t1\t100\n", "line 8: expected 7 fields"},
                          {head + "Oslo\tNO\t1\t0\t1\t100\t200\n", "line 8: bad region"},
                          {head + "Oslo\tNO\t0\t1\t1\t100\t200\n", "line 8: bad zone"},
                          {head + "Oslo\tNO\t0\t0\t-1\t100\t200\n", "line 8: bad population"},
                          {head + "Oslo\tNO\t0\t0\t1\t9000001\t200\n", "line 8: bad latitude"},
                          {head + "Oslo\tNO\t0\t0\t1\t100\t18000001\n", "line 8: bad longitude"},
                          {head + "\xff\tNO\t0\t0\t1\t100\t200\n", "line 8: a name must be UTF-8 text"}}) {
        auto parsed = PlaceIndex::parse(c.text);
        ASSERT_FALSE(parsed) << c.error;
        EXPECT_EQ(parsed.error().rfind(c.error, 0), 0u) << parsed.error();
    }
    auto good = PlaceIndex::parse(head + "Oslo\tNO\t0\t0\t1\t100\t200\n");
    ASSERT_TRUE(good) << good.error();
    EXPECT_EQ(good->size(), 1u);
}

TEST(PlaceDirectory, ReadsOnceAndNamesAMissingFile) {
    int loads = 0;
    PlaceDirectory counted([&]() -> Result<PlaceIndex, std::string> {
        ++loads;
        return fail(std::string("none"));
    });
    EXPECT_FALSE(counted.loaded());
    EXPECT_FALSE(counted.get());
    EXPECT_FALSE(counted.get());
    EXPECT_TRUE(counted.loaded());
    EXPECT_EQ(loads, 1);

    auto missing = PlaceDirectory::from_file("/nonexistent/places.tsv");
    ASSERT_FALSE(missing->get());
    EXPECT_EQ(missing->get().error(), "open: /nonexistent/places.tsv: No such file or directory");
}

#ifdef CORVANE_BUILT_PLACES
// The table the build makes from the GeoNames packages.
TEST(PlaceTable, TheBuiltTableFindsTheWorld) {
    auto directory = PlaceDirectory::from_file(CORVANE_BUILT_PLACES);
    const auto& index = directory->get();
    ASSERT_TRUE(index) << index.error();
    EXPECT_GT(index->size(), 100000u);
    const auto check = [&](const char* query, const char* name, const char* country, const char* zone) {
        const auto found = index->search(query, 5);
        ASSERT_FALSE(found.empty()) << query;
        EXPECT_EQ(found[0].name, name) << query;
        EXPECT_EQ(found[0].country, country) << query;
        EXPECT_EQ(found[0].time_zone, zone) << query;
    };
    check("sao p", "São Paulo", "BR", "America/Sao_Paulo");
    check("tromso", "Tromsø", "NO", "Europe/Oslo");
    check("new y", "New York City", "US", "America/New_York");
    check("sydney", "Sydney", "AU", "Australia/Sydney");
    EXPECT_EQ(index->search("sao p", 1).at(0).region, "São Paulo");
    EXPECT_EQ(index->search("a", 50).size(), 50u);
}
#endif

}  // namespace
}  // namespace corvane
