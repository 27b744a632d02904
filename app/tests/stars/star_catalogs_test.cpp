// The catalogue's binary form and entity tag, the choice between the two catalogues and
// switching at run time.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "backend/files/paths.hpp"
#include "backend/stars/star_catalog.hpp"
#include "backend/stars/star_catalog_binary.hpp"
#include "backend/stars/star_catalogs.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Copies the bytes out because the offset need not be aligned for T. The value is read in the byte
// order of the machine, and nothing checks the range, so offset + sizeof(T) must lie within bytes.
template <class T>
T read_at(const std::string& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Reads the binary form back as a page would: the layout, offsets and padding.
std::vector<Star> decode(const std::string& bytes) {
    // These checks are not fatal because the fatal macros can only be used in functions that
    // return void.
    EXPECT_EQ(bytes.substr(0, 4), "CVSC");
    EXPECT_EQ(read_at<uint32_t>(bytes, 4), 1u);
    const uint32_t n = read_at<uint32_t>(bytes, 8);
    const uint32_t names_length = read_at<uint32_t>(bytes, 12);
    const std::size_t hips = 16;
    // Rounds the end of the 4-byte numbers up to a multiple of 8. With one star they end at 20 and
    // the doubles start at 24, after four zero bytes; with two they end at 24 and there is no
    // padding.
    const std::size_t doubles = (hips + 4 * n + 7) / 8 * 8;
    // Each star takes 24 bytes as three doubles. The names follow directly, so any stray or lost
    // byte shows up in the total.
    EXPECT_EQ(bytes.size(), doubles + 24 * n + names_length);
    for (std::size_t pad = hips + 4 * n; pad < doubles; ++pad) EXPECT_EQ(bytes[pad], '\0');
    const auto names = nlohmann::json::parse(bytes.substr(doubles + 24 * n));
    std::vector<Star> stars;
    for (uint32_t i = 0; i < n; ++i) {
        // The doubles are stored by column: all right ascensions, then all declinations, then all
        // magnitudes. With n = 2 the second star's declination is therefore double number 3,
        // counting from 0.
        Star s{read_at<int32_t>(bytes, hips + 4 * i), std::nullopt, read_at<double>(bytes, doubles + 8 * i),
               read_at<double>(bytes, doubles + 8 * (n + i)), read_at<double>(bytes, doubles + 8 * (2 * n + i))};
        // Names are looked up by star number, not by position, so stars with the same number get
        // the same name.
        if (names.contains(std::to_string(s.hip))) s.name = names.at(std::to_string(s.hip)).get<std::string>();
        stars.push_back(s);
    }
    return stars;
}

TEST(StarCatalogBinary, LayoutReadsBackEveryStarInOrder) {
    // Odd and even counts: the doubles start after padding only for an odd count.
    for (const std::vector<Star>& stars : std::vector<std::vector<Star>>{
             {},
             {{32349, "Sirius", 101.28715533, -16.71611586, -1.44}},
             {{32349, "Sirius", 101.28715533, -16.71611586, -1.44}, {-7, std::nullopt, 0.0, -90.0, 12.5}},
             {{1, "Quote \" and \\ and é", 359.9999999999999, 89.99, 5e-324},
              {2, std::nullopt, 1e-300, -0.0, 6.0},
              {1, "Second name of 1", 3.0, 4.0, 5.0}}}) {
        const std::string bytes = encode_star_catalog(stars);
        const std::vector<Star> back = decode(bytes);
        ASSERT_EQ(back.size(), stars.size());
        for (std::size_t i = 0; i < stars.size(); ++i) {
            EXPECT_EQ(back[i].hip, stars[i].hip);
            // Compares bits instead of values, so that -0.0 cannot pass for 0.0; one of the cases
            // has such a declination.
            EXPECT_EQ(std::memcmp(&back[i].ra_deg, &stars[i].ra_deg, 8), 0);
            EXPECT_EQ(std::memcmp(&back[i].dec_deg, &stars[i].dec_deg, 8), 0);
            EXPECT_EQ(std::memcmp(&back[i].mag, &stars[i].mag, 8), 0);
        }
        if (stars.size() == 3) {
            // One name per number: the first one given.
            EXPECT_EQ(back[0].name, "Quote \" and \\ and é");
            EXPECT_EQ(back[2].name, "Quote \" and \\ and é");
            EXPECT_EQ(back[1].name, std::nullopt);
        }
    }
    // Without stars only the 16-byte header and the two bytes of the empty name object remain. The
    // length is given because the text contains NULs, and the expected bytes fix the integers as
    // little-endian.
    EXPECT_EQ(encode_star_catalog({}), std::string("CVSC\1\0\0\0\0\0\0\0\2\0\0\0{}", 18));
}

TEST(StarCatalogBinary, ShippedCataloguesAndTheirTags) {
    const auto naked = read_star_catalog(CORVANE_SOURCE_DIR "/data/hipparcos_full.json").value();
    // The second argument is the source. The tag below is the same for another source, so it
    // depends on the content alone.
    const StarCatalog catalog(naked, "x");
    const std::vector<Star> back = decode(*catalog.binary());
    ASSERT_EQ(back.size(), 8874u);
    EXPECT_EQ(back[0].hip, naked[0].hip);
    EXPECT_EQ(back[0].name, naked[0].name);
    // A quoted strong tag, the same for the same bytes and another for any change.
    EXPECT_EQ(catalog.etag(), StarCatalog(naked, "y").etag());
    EXPECT_TRUE(catalog.etag().starts_with("\"cvsc1-") && catalog.etag().ends_with("\""));
    std::vector<Star> changed = naked;
    // A change to one number of the last star is enough to need a new tag; otherwise a client
    // would go on using its cached copy.
    changed.back().mag += 0.01;
    EXPECT_NE(StarCatalog(changed, "x").etag(), catalog.etag());
}

TEST(StarCatalogChoices, NamesFilesAndCandidates) {
    EXPECT_EQ(parse_star_catalog_choice("naked_eye"), StarCatalogChoice::naked_eye);
    EXPECT_EQ(parse_star_catalog_choice("full"), StarCatalogChoice::full);
    EXPECT_EQ(parse_star_catalog_choice("Full"), std::nullopt);
    EXPECT_EQ(star_catalog_choice_name(StarCatalogChoice::full), "full");
    EXPECT_EQ(star_catalog_file_name(StarCatalogChoice::full), "hipparcos_all.json");

    const fs::path exe = *executable_dir() / "data";
    ::unsetenv("CORVANE_STAR_CATALOG");
    // The full choice falls back to the smaller catalogue, but only after both places for its own
    // file.
    EXPECT_EQ(star_catalog_candidates(StarCatalogChoice::full),
              (std::vector<fs::path>{exe / "hipparcos_all.json", "./data/hipparcos_all.json",
                                     exe / "hipparcos_full.json", "./data/hipparcos_full.json"}));
    EXPECT_EQ(star_catalog_choice_from_environment(), std::nullopt);
    // The name of a choice chooses; it is no path.
    ::setenv("CORVANE_STAR_CATALOG", "full", 1);
    EXPECT_EQ(star_catalog_choice_from_environment(), StarCatalogChoice::full);
    // There is no fallback the other way: the smaller choice does not list the full file.
    EXPECT_EQ(star_catalog_candidates(StarCatalogChoice::naked_eye),
              (std::vector<fs::path>{exe / "hipparcos_full.json", "./data/hipparcos_full.json"}));
    // A path wins over the choice.
    ::setenv("CORVANE_STAR_CATALOG", "/tmp/mine.json", 1);
    EXPECT_EQ(star_catalog_choice_from_environment(), std::nullopt);
    EXPECT_EQ(star_catalog_candidates(StarCatalogChoice::full).front(), fs::path("/tmp/mine.json"));
    ::unsetenv("CORVANE_STAR_CATALOG");
}

TEST(StarCatalogChoices, BothShippedCataloguesLoadBesideTheExecutable) {
    ::unsetenv("CORVANE_STAR_CATALOG");
    EXPECT_EQ(load_star_catalog(StarCatalogChoice::naked_eye)->stars().size(), 8874u);
    const auto full = load_star_catalog(StarCatalogChoice::full);
    // The count matters because a missing full file would not fail the load: the fallback would
    // quietly give 8874 stars.
    EXPECT_EQ(full->stars().size(), 118216u);
    EXPECT_TRUE(full->source().ends_with("data/hipparcos_all.json")) << full->source();
}

TEST(StarCatalogs, ChoosingSwapsTheCatalogueAndReadsEachFileOnce) {
    // Declared before the catalogues because the loader refers to it and may be called for as long
    // as they exist.
    std::map<StarCatalogChoice, int> loads;
    StarCatalogs catalogs(
        [&loads](StarCatalogChoice choice) {
            ++loads[choice];
            // Three stars or one, so the size alone tells which catalogue is current.
            std::vector<Star> stars(choice == StarCatalogChoice::full ? 3 : 1, Star{1, std::nullopt, 0, 0, 0});
            return std::make_shared<const StarCatalog>(std::move(stars), std::string(star_catalog_choice_name(choice)));
        },
        StarCatalogChoice::naked_eye);
    const auto first = catalogs.current();
    EXPECT_EQ(first->stars().size(), 1u);
    EXPECT_EQ(catalogs.choice(), StarCatalogChoice::naked_eye);

    catalogs.choose(StarCatalogChoice::full);
    EXPECT_EQ(catalogs.choice(), StarCatalogChoice::full);
    EXPECT_EQ(catalogs.current()->stars().size(), 3u);
    EXPECT_NE(catalogs.current()->etag(), first->etag());
    // A reader that took the old catalogue keeps it whole.
    EXPECT_EQ(first->stars().size(), 1u);

    // Going back and forth again must be served from what was loaded before, so both counts below
    // stay at 1.
    catalogs.choose(StarCatalogChoice::naked_eye);
    catalogs.choose(StarCatalogChoice::full);
    EXPECT_EQ(catalogs.current()->stars().size(), 3u);
    EXPECT_EQ(loads[StarCatalogChoice::naked_eye], 1);
    EXPECT_EQ(loads[StarCatalogChoice::full], 1);
    EXPECT_EQ(catalogs.current()->source(), "full");
}

}  // namespace
}  // namespace corvane
