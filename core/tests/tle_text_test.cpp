#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corvane/tle_text.hpp"
#include "element_sets.hpp"

namespace corvane {
namespace {

// Three sets as the visual group listed them in June 2022.
const std::string kIssJune1 = "1 25544U 98067A   22166.98291539  .00007389  00000+0  13721-3 0  9996";
const std::string kIssJune2 = "2 25544  51.6447 342.5501 0004194 242.9750 255.0959 15.50021518344998";
const std::string kTianhe1 = "1 48274U 21035A   22167.05583635  .00017619  00000+0  21359-3 0  9995";
const std::string kTianhe2 = "2 48274  41.4719 225.8106 0004998 282.8410 146.6892 15.60212188 64596";
// The catalogue number in this pair is 694, written with leading zeros; the two-line test below
// relies on it to tell which set got through.
const std::string kCss1 = "1 00694U 63047A   22166.79551804  .00001081  00000+0  13025-3 0  9998";
const std::string kCss2 = "2 00694  30.3537 198.7884 0581993  33.4709 330.1317 14.03543338939450";

using testing::names_of;

// The ending follows every line, the last one included, so a text without a final line feed has to
// be cut by hand.
std::string join(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const auto& l : lines) text += l + end;
    return text;
}

TEST(ParseElementText, LineEndingsAndBlankLinesGiveTheSameList) {
    const std::vector<std::string> plain = {"ISS (ZARYA)", kIssJune1, kIssJune2, "TIANHE", kTianhe1, kTianhe2};
    // The plain line-feed form is the baseline; the variants below must give the same names and
    // epochs.
    const auto expected = parse_element_text(join(plain, "\n"));
    ASSERT_EQ(names_of(expected), (std::vector<std::string>{"ISS (ZARYA)", "TIANHE"}));
    // The name is kept twice, beside the set and inside it as object_name.
    EXPECT_EQ(expected[0].set.object_name, "ISS (ZARYA)");
    EXPECT_EQ(expected[1].set.catalog_number, 48274);

    for (const std::string& text : {
             join(plain, "\r\n"),
             join(plain, "\n").substr(0, join(plain, "\n").size() - 1),  // no final line feed
             "\n\n" + join(plain, "\n\n   \n\t\n"),
             join(plain, "\r\n \xC2\xA0\xE3\x80\x80\r\n"),  // no-break and ideographic spaces
         }) {
        const auto got = parse_element_text(text);
        EXPECT_EQ(names_of(got), names_of(expected)) << text;
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].set.epoch, expected[i].set.epoch);
        }
    }
}

TEST(ParseElementText, GroupingSkipsAndNames) {
    std::string bad_sum = kTianhe1;
    // The true check digit is 5, so 0 is certain to be wrong while the rest of the line stays
    // valid.
    bad_sum.back() = '0';
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
    };
    // Names are trimmed but element lines are not, which is why two trailing blanks cost the first
    // set. In the invalid-byte case FF and C3 are replaced one by one, giving two U+FFFD
    // characters of three bytes each.
    for (const Case& c : {
             Case{"heading puts every group out of step",
                  join({"Visual satellites", "ISS", kIssJune1, kIssJune2, "TIANHE", kTianhe1, kTianhe2}, "\n"),
                  {}},
             Case{"two-line form passes only every third set",
                  join({kIssJune1, kIssJune2, kTianhe1, kTianhe2, kCss1, kCss2}, "\n"), {kTianhe2}},
             Case{"wrong checksum skips that set only",
                  join({"ISS", kIssJune1, kIssJune2, "TIANHE", bad_sum, kTianhe2, "CSS", kCss1, kCss2}, "\n"),
                  {"ISS", "CSS"}},
             Case{"trailing blanks on an element line reject the set",
                  join({"ISS", kIssJune1 + "  ", kIssJune2, "TIANHE", kTianhe1, kTianhe2}, "\n"), {"TIANHE"}},
             Case{"name trimmed of surrounding white space",
                  join({"  ISS (ZARYA)\t ", kIssJune1, kIssJune2}, "\n"), {"ISS (ZARYA)"}},
             Case{"duplicate names kept in order",
                  join({"TWIN", kIssJune1, kIssJune2, "TWIN", kTianhe1, kTianhe2}, "\n"), {"TWIN", "TWIN"}},
             Case{"trailing incomplete group ignored",
                  join({"ISS", kIssJune1, kIssJune2, "TIANHE", kTianhe1}, "\n"), {"ISS"}},
             Case{"invalid bytes in a name become U+FFFD",
                  join({"ISS \xFF\xC3", kIssJune1, kIssJune2}, "\n"), {"ISS \xEF\xBF\xBD\xEF\xBF\xBD"}},
             Case{"an HTML page gives nothing", "<html><body>404 Not Found</body></html>", {}},
             Case{"empty text", "", {}},
         }) {
        EXPECT_EQ(names_of(parse_element_text(c.text)), c.names) << c.what;
    }
}

TEST(ParseElementText, ReportsEverySkippedGroupWithItsLine) {
    std::string bad_sum = kTianhe1;
    bad_sum.back() = '0';
    struct Skip {
        std::size_t line;
        std::string name;
        std::string reason;  // expected part of the reason
    };
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        std::vector<Skip> skipped;
    };
    for (const Case& c : {
             Case{"a wrong checksum, counted past blank lines",
                  join({"ISS", kIssJune1, kIssJune2, "", "TIANHE", bad_sum, kTianhe2, "CSS", kCss1, kCss2}, "\r\n"),
                  {"ISS", "CSS"},
                  {{5, "TIANHE", "element line 1: column 69: checksum is 0, expected 5"}}},
             Case{"catalogue numbers that differ",
                  join({"MIXED", kIssJune1, kTianhe2}, "\n"), {}, {{1, "MIXED", "catalogue numbers differ"}}},
             Case{"a heading: every group out of step, two lines left over",
                  join({"Visual satellites", "ISS", kIssJune1, kIssJune2, "TIANHE", kTianhe1, kTianhe2}, "\n"),
                  {},
                  {{1, "Visual satellites", "not element lines 1 and 2"},
                   {4, kIssJune2, "not element lines 1 and 2"},
                   {7, kTianhe2, "incomplete set at the end: 1 line"}}},
             Case{"an HTML page", "<html>\n<body>404 Not Found</body>\n</html>\n", {},
                  {{1, "<html>", "not element lines 1 and 2"}}},
             Case{"a set cut short", join({"ISS", kIssJune1, kIssJune2, "TIANHE", kTianhe1}, "\n"), {"ISS"},
                  {{4, "TIANHE", "incomplete set at the end: 2 lines"}}},
             Case{"nothing but blank lines", "\n \n\t\n", {}, {}},
         }) {
        const ElementParse parsed = read_element_text(c.text);
        // The format is text even for an HTML page or blank input, where no set is found.
        EXPECT_EQ(parsed.format, ElementFormat::text);
        EXPECT_EQ(names_of(parsed.sets), c.names) << c.what;
        EXPECT_EQ(names_of(parse_element_text(c.text)), c.names) << c.what;
        // Must stop the test on a mismatch, because the loop indexes both lists by the same
        // counter.
        ASSERT_EQ(parsed.skipped.size(), c.skipped.size()) << c.what;
        for (std::size_t i = 0; i < c.skipped.size(); ++i) {
            const SkippedEntry& got = parsed.skipped[i];
            EXPECT_EQ(got.line, c.skipped[i].line) << c.what;
            // Text entries are located by line, so the index stays unset.
            EXPECT_FALSE(got.index.has_value()) << c.what;
            EXPECT_EQ(got.name, c.skipped[i].name) << c.what;
            EXPECT_NE(got.reason.find(c.skipped[i].reason), std::string::npos) << c.what << ": " << got.reason;
        }
    }
}

TEST(ParseElementText, AlphaFiveNumbersReadInTheText) {
    // Binary mode hands the reader the file's bytes as they are, with no translation of line
    // endings.
    std::ifstream in(std::string(CORVANE_TESTDATA_DIR) + "/omm/six_digit_2022.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const ElementParse parsed = read_element_text(buffer.str());
    EXPECT_TRUE(parsed.skipped.empty());
    ASSERT_EQ(parsed.sets.size(), 3u);
    EXPECT_EQ(parsed.sets[0].set.catalog_number, 100001);
    EXPECT_EQ(parsed.sets[1].set.catalog_number, 270005);
    EXPECT_EQ(parsed.sets[2].set.catalog_number, 339999);
}

TEST(ParseElementText, TwoLineFormNamesEveryThirdAfterThePreviousLine) {
    // Six element lines without names, three sets: groups are (l1a,l2a,l1b), (l2b,l1c,l2c).
    // Only a group whose 2nd and 3rd lines are line 1 and line 2 of one set passes.
    const std::string text = join({kIssJune1, kIssJune2, kTianhe1, kTianhe2, kCss1, kCss2, kIssJune1, kIssJune2,
                                   kTianhe1},
                                  "\n");
    const auto sets = parse_element_text(text);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].name, kTianhe2);
    EXPECT_EQ(sets[0].set.catalog_number, 694);
}

TEST(ParseElementText, VisualGroupFileParsesWhole) {
    std::ifstream in(std::string(CORVANE_TESTDATA_DIR) + "/tle/visual_2022.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const auto sets = parse_element_text(buffer.str());
    // The exact count shows that no group was dropped, and the first two names that file order is
    // kept.
    ASSERT_EQ(sets.size(), 80u);
    EXPECT_EQ(sets[0].name, "ISS (ZARYA)");
    EXPECT_EQ(sets[1].name, "TIANHE");
}

}  // namespace
}  // namespace corvane
