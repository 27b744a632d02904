/*
 * Checks the star catalogue from JSON text to the choice of file at start-up. The parser tests
 * feed it small texts, accepted or rejected as a whole, and then compare its reading of two real
 * catalogues with that of a general JSON library. The loading tests build a scratch directory,
 * pass candidate paths in order and look at both the stars returned and the log lines printed. The
 * last test fixes the order in which candidate paths are proposed, which depends on an environment
 * variable that it changes for the whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "backend/files/paths.hpp"
#include "backend/files/read_file.hpp"
#include "backend/stars/star_catalog.hpp"
#include "logging/log.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The members of one valid star without the braces, so that a case can put further members before
// or after them. A case that adds one of these four keys again makes a duplicate.
const std::string kStar = R"("hip":1,"ra_deg":2,"dec_deg":3,"mag":4)";

// A star is either an object with named keys or an array of exactly five values in the order hip,
// name, ra_deg, dec_deg, mag. Both forms must give the same Star, with a missing or null name read
// as no name.
TEST(StarCatalog, AcceptsTheFormat) {
    struct Case {
        std::string text;
        std::vector<Star> stars;
    };
    // Only the first element names Case: that gives the braced list its type, and the others
    // convert to it.
    for (const Case& c : {
             Case{"[]", {}},
             {" \n[ \t]\r\n ", {}},
             {R"([{"hip":32349,"name":"Sirius","ra_deg":101.2872,"dec_deg":-16.7161,"mag":-1.44}])",
              {{32349, "Sirius", 101.2872, -16.7161, -1.44}}},
             // Keys in any order; other keys of any kind ignored; integers taken as doubles.
             {R"([{"mag":1,"x":{"a":[1,{"b":null}],"c":"\u00e9"},"dec_deg":2,"ra_deg":3,"hip":4,)"
              R"("y":[true,false,null,-1.5e-3,""]}])",
              {{4, std::nullopt, 3.0, 2.0, 1.0}}},
             {"[{" + kStar + R"(,"name":null}, {)" + kStar + "}]",
              {{1, std::nullopt, 2, 3, 4}, {1, std::nullopt, 2, 3, 4}}},
             {R"([[5,"Five",1.5,2.5,3.5], [6,null,1,2,3]])",
              {{5, "Five", 1.5, 2.5, 3.5}, {6, std::nullopt, 1, 2, 3}}},
             {R"([[-2147483648,null,0,0,0],[2147483647,null,0,0,0],[-0,null,0,0,0]])",
              {{-2147483647 - 1, std::nullopt, 0, 0, 0}, {2147483647, std::nullopt, 0, 0, 0}, {0, std::nullopt, 0, 0, 0}}},
             {R"([[1,"A\u00e9\ud83d\ude80\n\"\\\/\t",0,0,0]])", {{1, "A\xc3\xa9\xf0\x9f\x9a\x80\n\"\\/\t", 0, 0, 0}}},
             {R"([[1,"Gl\u00e4nzend Gl)" "\xc3\xa4" R"(nzend",0,0,0]])", {{1, "Gl\xc3\xa4nzend Gl\xc3\xa4nzend", 0, 0, 0}}},
             {R"([{"h\u0069p":7,"ra_deg":0,"dec_deg":0,"mag":0}])", {{7, std::nullopt, 0, 0, 0}}},
             {R"([[1,null,12345678901234567890,1E2,-0.5e-1]])", {{1, std::nullopt, 12345678901234567890.0, 100.0, -0.05}}},
             {R"([[1,null,1e-400,-1e-400,0]])", {{1, std::nullopt, 0.0, -0.0, 0.0}}},
             // Exponents at the ends of the 64-bit range, and one too long to read.
             {R"([[1,null,0.01e-9223372036854775808,-1e-9223372036854775807,1e-99999999999999999999]])",
              {{1, std::nullopt, 0.0, -0.0, 0.0}}},
         }) {
        const auto stars = parse_star_catalog(c.text);
        ASSERT_TRUE(stars) << c.text << ": " << stars.error();
        // Fatal, because the loop below indexes the parsed stars by the expected count.
        ASSERT_EQ(stars->size(), c.stars.size()) << c.text;
        for (std::size_t i = 0; i < c.stars.size(); ++i) {
            const Star& got = (*stars)[i];
            const Star& want = c.stars[i];
            EXPECT_EQ(got.hip, want.hip) << c.text;
            EXPECT_EQ(got.name, want.name) << c.text;
            // Exact comparison is intended: the parser has to give the double nearest to the
            // decimal text, as the compiler does for the expected literal.
            EXPECT_EQ(got.ra_deg, want.ra_deg) << c.text;
            EXPECT_EQ(got.dec_deg, want.dec_deg) << c.text;
            EXPECT_EQ(got.mag, want.mag) << c.text;
            // Since -0.0 == 0.0, the comparison above cannot see a lost sign. The text -1e-400
            // underflows and must come back as -0.0.
            EXPECT_EQ(std::signbit(got.dec_deg), std::signbit(want.dec_deg)) << c.text;
        }
    }
}

// There is no partial result: a fault in a name, or even in a key that is otherwise ignored, makes
// the whole parse fail.
TEST(StarCatalog, RejectsTheWholeFileForOneFault) {
    const std::string star = "{" + kStar + "}";
    // The element type is std::string because one case holds a NUL after "[]"; as a C string it
    // would end there and read as a valid empty catalogue. Among the numbers,
    // 11e9223372036854775807 has the largest 64-bit exponent and a two-digit mantissa, so adding
    // the digits to the exponent overflows. A wrapped exponent would turn the huge value into zero
    // and let it through.
    for (const std::string& text : std::vector<std::string>{
             "", " ", "[", "[" + star, "{}", "null", "[1]", "[\"x\"]", "[null]", "[true]",
             // anything after the array
             "[]x", "[] []", "[]\n,", "[" + star + "],", "[]\0"s,
             // separators
             "[" + star + ",]", "[" + star + " " + star + "]", R"([{"hip":1,"ra_deg":2,"dec_deg":3,"mag":4,}])",
             R"([{"hip" 1,"ra_deg":2,"dec_deg":3,"mag":4}])", R"([{hip:1,"ra_deg":2,"dec_deg":3,"mag":4}])",
             R"([{'hip':1,"ra_deg":2,"dec_deg":3,"mag":4}])", "[/* c */]",
             // duplicate keys, also of ignored keys, escaped spellings and nested objects
             R"([{"hip":1,"hip":2,"ra_deg":2,"dec_deg":3,"mag":4}])",
             R"([{"hip":1,"h\u0069p":1,"ra_deg":2,"dec_deg":3,"mag":4}])",
             R"([{"name":null,"name":"A",)" + kStar + "}]",
             R"([{"x":1,"x":2,)" + kStar + "}]",
             R"([{"x":{"a":1,"a":2},)" + kStar + "}]",
             // "hip" with a fraction, an exponent, out of range or of the wrong type
             R"([[12.5,null,0,0,0]])", R"([[12.0,null,0,0,0]])", R"([[1e3,null,0,0,0]])",
             R"([[1E3,null,0,0,0]])", R"([[2147483648,null,0,0,0]])", R"([[-2147483649,null,0,0,0]])",
             R"([[99999999999999999999,null,0,0,0]])", R"([["12",null,0,0,0]])", R"([[null,null,0,0,0]])",
             // missing required keys
             R"([{"ra_deg":2,"dec_deg":3,"mag":4}])", R"([{"hip":1,"dec_deg":3,"mag":4}])",
             R"([{"hip":1,"ra_deg":2,"mag":4}])", R"([{"hip":1,"ra_deg":2,"dec_deg":3}])", "[{}]",
             // wrong types
             R"([[1,5,0,0,0]])", R"([[1,true,0,0,0]])", R"([[1,["A"],0,0,0]])", R"([[1,null,"0",0,0]])",
             R"([[1,null,0,null,0]])", R"([[1,null,0,0,false]])",
             // arrays of another length than five
             "[[]]", "[[1,null,0,0]]", "[[1,null,0,0,0,0]]",
             // numbers JSON does not have, or too large for a double
             R"([[1,null,01,0,0]])", R"([[1,null,+1,0,0]])", R"([[1,null,.5,0,0]])", R"([[1,null,1.,0,0]])",
             R"([[1,null,-,0,0]])", R"([[1,null,1e,0,0]])", R"([[1,null,NaN,0,0]])", R"([[1,null,Infinity,0,0]])",
             R"([[1,null,0,0,1e400]])", R"([[1,null,0,0,-1e309]])",
             R"([[1,null,0,0,11e9223372036854775807]])", R"([[1,null,0,0,1e99999999999999999999]])",
             // strings: invalid UTF-8, raw control characters, bad escapes, lone surrogates
             "[[1,\"\xff\",0,0,0]]", "[[1,\"\xc0\xaf\",0,0,0]]", "[[1,\"\xed\xa0\x80\",0,0,0]]",
             "[[1,\"\xe2\x98\",0,0,0]]", "[{\"x\":\"\xff\"," + kStar + "}]", "[[1,\"a\tb\",0,0,0]]",
             R"([[1,"\x41",0,0,0]])", R"([[1,"\u00g0",0,0,0]])", R"([[1,"\ud800",0,0,0]])",
             R"([[1,"\udc00",0,0,0]])", R"([[1,"\ud800\u0041",0,0,0]])", R"([[1,"unterminated,0,0,0]])",
             // literals and the byte order mark
             R"([{"x":tru,)" + kStar + "}]", R"([{"x":nul,)" + kStar + "}]", "\xef\xbb\xbf[]",
             // nesting deeper than the reader follows
             R"([{"x":)" + std::string(200, '[') + std::string(200, ']') + "," + kStar + "}]",
         }) {
        const auto stars = parse_star_catalog(text);
        EXPECT_FALSE(stars) << text;
    }
}

// The counts are part of the check, so replacing either data file means changing its number here.
TEST(StarCatalog, ReadsTheShippedAndTheFullCatalogueAsAGenericReaderDoes) {
    struct Case { fs::path path; std::size_t count; };
    for (const Case& c : {Case{CORVANE_SOURCE_DIR "/data/hipparcos_full.json", 8874},
                          {CORVANE_TESTDATA_DIR "/stars/hipparcos_all.json", 118216}}) {
        const std::string text = read_whole_file(c.path).value();
        const auto stars = parse_star_catalog(text);
        ASSERT_TRUE(stars) << stars.error();
        ASSERT_EQ(stars->size(), c.count);
        // The second reading comes from an independent parser, so an error would have to be in
        // both to go unnoticed.
        const auto generic = nlohmann::json::parse(text);
        std::size_t named = 0;
        for (std::size_t i = 0; i < c.count; ++i) {
            const Star& s = (*stars)[i];
            const auto& g = generic[i];
            // Fatal checks stop at the first star that differs, instead of printing a failure for
            // each of up to 118216 rows.
            ASSERT_EQ(s.hip, g["hip"].get<int32_t>());
            ASSERT_EQ(s.ra_deg, g["ra_deg"].get<double>());
            ASSERT_EQ(s.dec_deg, g["dec_deg"].get<double>());
            ASSERT_EQ(s.mag, g["mag"].get<double>());
            // An absent name and a null name mean the same to the catalogue parser, so both count
            // as unnamed here.
            const bool has_name = g.contains("name") && !g["name"].is_null();
            ASSERT_EQ(s.name.has_value(), has_name);
            if (has_name) {
                ASSERT_EQ(*s.name, g["name"].get<std::string>());
                ++named;
            }
        }
        // Makes sure the name comparison above really ran: with no names in the file, the loop
        // would pass without testing one.
        EXPECT_GT(named, 500u);
    }
}

// Loading: a scratch directory of catalogue files and the log lines of the search.
class LoadStars : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests below count log lines, so the filter has to be in place before anything is
        // loaded.
        log::install(log::kMainDefaultFilter);
        // The process id and the test name keep tests that run at the same time, in one process or
        // several, out of each other's files.
        dir_ = fs::temp_directory_path() /
               ("corvane-stars-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This also creates dir_ itself, as the parent. The inner directory serves as a candidate
        // that exists but is no file.
        fs::create_directories(dir_ / "a_directory");
        // Valid JSON that lacks the required "mag", so it can be opened but does not parse as a
        // catalogue.
        write("invalid.json", R"([{"hip":1,"ra_deg":2,"dec_deg":3}])");
        // Array stars and an object star in one file: the two forms may be mixed. The count of
        // three tells this file from one.json with its single star.
        write("three.json", "[[1,\"A\",0,0,0],{" + kStar + "},[3,null,0,0,0]]");
        write("one.json", "[[9,null,0,0,0]]");
        write("empty.json", "[]");
    }
    // Removes the directory with whatever a test added to it, such as the FIFO and the oversized
    // file.
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& text) {
        // Binary mode keeps the bytes as given, and the temporary stream is flushed and closed at
        // the end of the statement, so the file is complete before it is loaded.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    fs::path path(const std::string& name) const { return dir_ / name; }

    // The log lines written while loading, colours removed.
    std::vector<std::string> load(const std::vector<fs::path>& candidates, std::vector<Star>& stars) {
        ::testing::internal::CaptureStdout();
        // The result replaces whatever the caller had in stars. The call sits between the start
        // and the end of the capture, so the lines hold only what loading printed.
        stars = load_stars_from(candidates);
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string plain;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // A colour sequence runs from the escape character to the next 'm'. The inner loop
            // stops on that 'm' and the outer increment steps over it, so "\x1b[32mINFO" becomes
            // "INFO".
            if (out[i] == '\x1b') {
                while (i < out.size() && out[i] != 'm') ++i;
            } else {
                plain += out[i];
            }
        }
        std::vector<std::string> lines;
        std::stringstream in(plain);
        // The newline that ends the last log line does not add an empty entry, so the number of
        // lines equals the number of messages.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Set anew for each test in SetUp and deleted in TearDown.
    fs::path dir_;
};

// Compares only the end of a log line, so the tests do not depend on what it begins with. The size
// is tested first because the subtraction would wrap round for a text shorter than the tail.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(LoadStars, FirstReadableCatalogueWinsAndFailuresAreSilent) {
    std::vector<Star> stars;
    // The first four candidates fail in different ways: missing, empty path, directory and invalid
    // content. None of them may leave a log line. The last one is usable but must not be reached,
    // which the count of 3 and the single line confirm.
    const auto lines = load({path("missing.json"), "", path("a_directory"), path("invalid.json"),
                             path("three.json"), path("one.json")},
                            stars);
    EXPECT_EQ(stars.size(), 3u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(ends_with(lines[0], " INFO corvane_app: star catalog loaded count=3 path=" + path("three.json").string()))
        << lines[0];
}

// An empty array is a valid catalogue, so it counts as found and the three stars of the next
// candidate are not used.
TEST_F(LoadStars, AnEmptyCatalogueEndsTheSearch) {
    // Starts with one star, so that an empty result can only come from the load.
    std::vector<Star> stars = {Star{}};
    const auto lines = load({path("empty.json"), path("three.json")}, stars);
    EXPECT_TRUE(stars.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(ends_with(lines[0], "star catalog loaded count=0 path=" + path("empty.json").string())) << lines[0];
}

TEST_F(LoadStars, WhatIsNotARegularFileOrTooLargeIsSkippedWithItsReason) {
    // Fatal, because a FIFO that was not created would count as a missing file, and those are
    // passed over without a line.
    ASSERT_EQ(::mkfifo(path("fifo.json").c_str(), 0600), 0);
    write("huge.json", "");
    // Growing the file sets its size without writing the content. One byte over the limit is the
    // smallest size that must be refused.
    fs::resize_file(path("huge.json"), kStarCatalogMaxBytes + 1);
    std::vector<Star> stars;
    // A FIFO without a writer and /dev/zero would each hold the start-up for ever.
    const auto lines = load({path("fifo.json"), "/dev/zero", path("huge.json"), path("three.json")}, stars);
    EXPECT_EQ(stars.size(), 3u);
    // One line for each of the three skipped candidates, in the order given, and one for the
    // catalogue that was loaded.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(ends_with(lines[0], " WARN corvane_app: star catalog skipped path=" + path("fifo.json").string() +
                                        " reason=not a regular file"))
        << lines[0];
    EXPECT_TRUE(ends_with(lines[1], "star catalog skipped path=/dev/zero reason=not a regular file")) << lines[1];
    EXPECT_TRUE(ends_with(lines[2], "star catalog skipped path=" + path("huge.json").string() +
                                        " reason=larger than 64 MiB"))
        << lines[2];
    EXPECT_TRUE(ends_with(lines[3], "star catalog loaded count=3 path=" + path("three.json").string())) << lines[3];
}

// The failures themselves stay silent as before; only the end of the whole search without a
// catalogue gives a warning.
TEST_F(LoadStars, NoUsableCandidateWarnsOnce) {
    std::vector<Star> stars = {Star{}};
    const auto lines = load({path("missing.json"), path("invalid.json")}, stars);
    EXPECT_TRUE(stars.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(ends_with(lines[0], " WARN corvane_app: star catalog not found")) << lines[0];
}

TEST(StarCatalogCandidates, EnvironmentThenExecutableDirThenWorkingDir) {
    const auto exe_dir = executable_dir();
    ASSERT_TRUE(exe_dir);
    EXPECT_TRUE(fs::is_directory(*exe_dir));
    const fs::path beside_exe = *exe_dir / "data" / "hipparcos_full.json";
    const fs::path relative = "./data/hipparcos_full.json";

    struct Case {
        const char* env;  // nullptr: unset
        std::vector<fs::path> candidates;
    };
    // A path with a space is taken whole. An empty value is not the same as an unset one: it still
    // gives an empty first candidate, which loading passes over. A value that is not valid UTF-8
    // is dropped, leaving the same list as when unset.
    for (const Case& c : {Case{nullptr, {beside_exe, relative}},
                          {"/tmp/my stars.json", {"/tmp/my stars.json", beside_exe, relative}},
                          {"", {"", beside_exe, relative}},
                          {"/tmp/\xff.json", {beside_exe, relative}}}) {
        if (c.env) {
            ::setenv("CORVANE_STAR_CATALOG", c.env, 1);
        } else {
            ::unsetenv("CORVANE_STAR_CATALOG");
        }
        EXPECT_EQ(star_catalog_candidates(), c.candidates) << (c.env ? c.env : "(unset)");
    }
    ::unsetenv("CORVANE_STAR_CATALOG");
}

}  // namespace
}  // namespace corvane
