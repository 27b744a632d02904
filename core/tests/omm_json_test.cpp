/*
 * Drives the OMM JSON reader with small hand-built documents and compares names, numbers,
 * positions and error texts. The helpers at the top build one valid entry as text and vary it;
 * tables of cases then feed the result to parse_omm_json or, where format detection is part of the
 * check, to parse_elements. Two levels of failure are kept apart: a bad entry lands in `skipped`
 * while its neighbours are still read, whereas broken JSON or a top level that is not an array
 * fails the whole parse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/element_parse.hpp"
#include "corvane/omm.hpp"
#include "element_sets.hpp"

namespace corvane {
namespace {

// The ISS entry as the service writes it, with `more` members after the first brace.
std::string iss(const std::string& more = "") {
    // `more` is pasted in raw, so a non-empty value must end with its own comma and space. A key
    // that also occurs below, such as BSTAR, makes a duplicate member.
    return "{" + more +
           R"j("OBJECT_NAME": "ISS (ZARYA)", "OBJECT_ID": "1998-067A", "EPOCH": "2022-06-15T23:35:23.889696",)j"
           R"j( "MEAN_MOTION": 15.50021518, "ECCENTRICITY": 0.0004194, "INCLINATION": 51.6447,)j"
           R"j( "RA_OF_ASC_NODE": 342.5501, "ARG_OF_PERICENTER": 242.975, "MEAN_ANOMALY": 255.0959,)j"
           R"j( "EPHEMERIS_TYPE": 0, "CLASSIFICATION_TYPE": "U", "NORAD_CAT_ID": 25544, "ELEMENT_SET_NO": 999,)j"
           R"j( "REV_AT_EPOCH": 34499, "BSTAR": 0.00013721, "MEAN_MOTION_DOT": 7.389e-05, "MEAN_MOTION_DDOT": 0})j";
}

// The same with every number as a string, and a name of its own.
std::string as_strings(const std::string& name, const std::string& norad_id) {
    // Spellings such as ".0004194" and "0.13721e-3" stand for the same values as in iss(), so one
    // set of expectations serves both. The arguments are not escaped and must hold no quote or
    // backslash.
    return R"j({"OBJECT_NAME": ")j" + name +
           R"j(", "OBJECT_ID": "1998-067A", "EPOCH": "2022-06-15T23:35:23.889696",)j"
           R"j( "MEAN_MOTION": "15.50021518", "ECCENTRICITY": ".0004194", "INCLINATION": "51.6447",)j"
           R"j( "RA_OF_ASC_NODE": "342.5501", "ARG_OF_PERICENTER": "242.9750", "MEAN_ANOMALY": "255.0959",)j"
           R"j( "EPHEMERIS_TYPE": "0", "CLASSIFICATION_TYPE": "U", "NORAD_CAT_ID": ")j" +
           norad_id +
           R"j(", "ELEMENT_SET_NO": "999", "REV_AT_EPOCH": "34499", "BSTAR": "0.13721e-3",)j"
           R"j( "MEAN_MOTION_DOT": "0.00007389", "MEAN_MOTION_DDOT": "0"})j";
}

// The ISS entry with one member's value replaced ("OBJECT_NAME" keeps its place).
std::string iss_with(const std::string& key, const std::string& value) {
    std::string entry = iss();
    // The key must exist in iss(), as a miss is not handled. Matching the closing quote and colon
    // too keeps MEAN_MOTION from finding MEAN_MOTION_DOT.
    const std::size_t at = entry.find("\"" + key + "\": ");
    // The 4 covers two quotes, the colon and the space: for BSTAR the value starts 9 characters
    // after `at`.
    const std::size_t from = at + key.size() + 4;
    // A quoted value is skipped up to its closing quote first, so a comma inside it would not end
    // it early. The comma or brace found stays in the text; the last member, MEAN_MOTION_DDOT,
    // ends at the brace.
    const std::size_t to =
        entry.find_first_of(",}", entry[from] == '"' ? entry.find('"', from + 1) : from);
    // `value` is raw JSON, so a string has to bring its own quotes.
    return entry.replace(from, to - from, value);
}

using testing::names_of;

TEST(OmmJson, NumbersAsNumbersOrStrings) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        std::vector<int32_t> numbers;
    };
    for (const Case& c : {
             Case{"numbers", "[" + iss() + "]", {"ISS (ZARYA)"}, {25544}},
             Case{"strings, six-digit number",
                  "[" + as_strings("NEW OBJECT A", "100001") + ",\n" +
                      as_strings("NEW OBJECT C", "339999") + "]",
                  {"NEW OBJECT A", "NEW OBJECT C"},
                  {100001, 339999}},
             Case{"byte order mark, white space, unknown members of any kind",
                  "\xEF\xBB\xBF \r\n[\n  " +
                      iss(R"j("CCSDS_OMM_VERS": "2.0", "X": [1, {"y": [true, null]}], )j") +
                      "\n]\n",
                  {"ISS (ZARYA)"},
                  {25544}},
             Case{"null for an optional member",
                  "[" + iss_with("MEAN_MOTION_DDOT", "null") + "]",
                  {"ISS (ZARYA)"},
                  {25544}},
             Case{"escapes in a name",
                  "[" + iss_with("OBJECT_NAME", R"j("\u00c9TOILE \"1\" \ud83d\ude80\/")j") + "]",
                  {"\xC3\x89TOILE \"1\" \xF0\x9F\x9A\x80/"},
                  {25544}},
             Case{"a lone surrogate and invalid bytes become U+FFFD",
                  "[" + iss_with("OBJECT_NAME", "\"A\\ud800B \xFF\"") + "]",
                  {"A\xEF\xBF\xBD"
                   "B \xEF\xBF\xBD"},
                  {25544}},
             Case{"an empty array", " [ ] ", {}, {}},
         }) {
        const auto parsed = parse_omm_json(c.text);
        // The checks below dereference `parsed`, so a failed parse has to end the test here.
        ASSERT_TRUE(parsed.ok()) << c.what << ": " << parsed.error();
        EXPECT_EQ(parsed->format, ElementFormat::omm_json);
        // The streamed message is evaluated on failure alone, so front() is not reached while
        // `skipped` is empty.
        EXPECT_TRUE(parsed->skipped.empty())
            << c.what << ": " << describe_skipped(parsed->skipped.front());
        EXPECT_EQ(names_of(*parsed), c.names) << c.what;
        // A wrong count of names does not stop the test, hence the bound on both sizes.
        for (std::size_t i = 0; i < parsed->sets.size() && i < c.numbers.size(); ++i) {
            const ElementSet& s = parsed->sets[i].set;
            EXPECT_EQ(s.catalog_number, c.numbers[i]) << c.what;
            // The designator is stored in the short TLE form: 1998-067A loses its century and
            // hyphen.
            EXPECT_EQ(s.international_designator, "98067A") << c.what;
            EXPECT_DOUBLE_EQ(s.bstar, 0.13721e-3) << c.what;
            EXPECT_DOUBLE_EQ(s.eccentricity, 0.0004194) << c.what;
            EXPECT_EQ(s.element_set_number, 999) << c.what;
            EXPECT_EQ(s.revolution_number, 34499) << c.what;
            // The last field is in nanoseconds: .889696 s gives 889,696,000.
            EXPECT_EQ(s.epoch, (UtcDateTime{2022, 6, 15, 23, 35, 23, 889'696'000})) << c.what;
        }
    }
}

TEST(OmmJson, SkipsUnreadableEntriesWithIndexLineAndReason) {
    const std::string text = "[\n" + iss() + ",\n" +                         // 0, line 2
                             iss_with("MEAN_MOTION", "\"fast\"") + ",\n" +   // 1, line 3
                             iss_with("NORAD_CAT_ID", "25544.5") + ",\n" +   // 2, line 4
                             iss_with("BSTAR", "[0.1]") + ",\n" +            // 3, line 5
                             iss_with("INCLINATION", "null") + ",\n" +       // 4, line 6
                             iss("\"BSTAR\": 0, ") + ",\n" +                 // 5, line 7
                             "42,\n" +                                       // 6, line 8
                             "{},\n" +                                       // 7, line 9
                             "\n" + as_strings("TIANHE", "48274") + ",\n" +  // 8, line 11
                             iss_with("EPOCH", "20220615") +                 // 9, line 12
                             "]";
    struct Skip {
        std::size_t index, line;
        std::string name, reason;
    };
    // Entries 0 and 8 are readable and so absent here, yet they still use up an index. The name is
    // reported even when another member is at fault; it is empty for 42 and {}, which have none to
    // give.
    const std::vector<Skip> expected = {
        {1, 3, "ISS (ZARYA)", "MEAN_MOTION: 'fast' is not a number"},
        {2, 4, "ISS (ZARYA)", "NORAD_CAT_ID: '25544.5' is not a whole number from 0 to 2147483647"},
        {3, 5, "ISS (ZARYA)", "BSTAR: is neither a number nor a string"},
        {4, 6, "ISS (ZARYA)", "INCLINATION: has no value"},
        {5, 7, "ISS (ZARYA)", "BSTAR: appears twice in the object"},
        {6, 8, "", "the entry is not an object"},
        {7, 9, "", "OBJECT_NAME: has no value"},
        {9, 12, "ISS (ZARYA)", "EPOCH: '20220615' is not a date-time"},
    };
    // Going through parse_elements makes the detected format part of the check.
    const auto parsed = parse_elements(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->format, ElementFormat::omm_json);
    EXPECT_EQ(names_of(*parsed), (std::vector<std::string>{"ISS (ZARYA)", "TIANHE"}));
    ASSERT_EQ(parsed->skipped.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SkippedEntry& got = parsed->skipped[i];
        EXPECT_EQ(got.index, expected[i].index) << got.reason;
        EXPECT_EQ(got.line, expected[i].line) << got.reason;
        EXPECT_EQ(got.name, expected[i].name) << got.reason;
        // rfind with position 0 is a prefix test, so a reason may go on after the expected part.
        EXPECT_EQ(got.reason.rfind(expected[i].reason, 0), 0u)
            << "index " << expected[i].index << ": " << got.reason;
    }
    EXPECT_EQ(describe_skipped(parsed->skipped[0]),
              "index 1 at line 3 (ISS (ZARYA)): MEAN_MOTION: 'fast' is not a number");
}

TEST(OmmJson, RefusesTextThatIsNotAnArrayOfJson) {
    // One bracket plus 100 makes 101 levels, well past the limit of 64.
    std::string deep = "[" + std::string(100, '[') + std::string(100, ']') + "]";
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // expected part
    };
    for (const Case& c : {
             Case{"one object", iss(), "one object, not an array"},
             Case{"not JSON", "OBJECT_NAME,EPOCH", "not a JSON array"},
             Case{"nothing", "", "not a JSON array"},
             Case{"a missing comma", "[\n" + iss() + "\n" + iss() + "]",
                  "line 3, column 1: expected ',' or ']'"},
             Case{"cut short", "[" + iss().substr(0, 100), "string is not closed"},
             Case{"a trailing comma", "[" + iss() + ",]", "a value was expected"},
             Case{"more after the array", "[" + iss() + "] x", "more text after the array"},
             Case{"a single-quoted string", "[{'OBJECT_NAME': 'ISS'}]", "name in quotes"},
             Case{"a bare word", "[" + iss_with("BSTAR", "NaN") + "]", "a value was expected"},
             Case{"a leading zero", "[" + iss_with("NORAD_CAT_ID", "025544") + "]",
                  "expected ',' or '}'"},
             Case{"a raw line break in a string",
                  "[" + iss_with("OBJECT_NAME", "\"ISS\nZARYA\"") + "]", "control character"},
             Case{"an unknown escape", "[" + iss_with("OBJECT_NAME", R"j("ISS\x")j") + "]",
                  "unknown escape"},
             Case{"nesting too deep", deep, "nested deeper than 64"},
         }) {
        const auto parsed = parse_omm_json(c.text);
        ASSERT_FALSE(parsed.ok()) << c.what;
        EXPECT_NE(parsed.error().find(c.message), std::string::npos)
            << c.what << ": " << parsed.error();
    }
}

TEST(ElementForm, FoundFromTheContent) {
    struct Case {
        std::string text;
        ElementFormat format;
    };
    // A byte order mark and white space do not count; a bracket or brace then means JSON. CSV
    // needs the first field to be exactly OBJECT_NAME, in capitals, with or without quotes, so
    // OBJECT_NAMES and "OBJECT_NAME 1" remain text.
    for (const Case& c : {
             Case{"[]", ElementFormat::omm_json},
             Case{"\xEF\xBB\xBF \r\n\t[", ElementFormat::omm_json},
             Case{"{\"OBJECT_NAME\": \"ISS\"}", ElementFormat::omm_json},
             Case{"OBJECT_NAME,OBJECT_ID\r\n", ElementFormat::omm_csv},
             Case{"\xEF\xBB\xBF\nOBJECT_NAME,EPOCH", ElementFormat::omm_csv},
             Case{"\"OBJECT_NAME\",\"EPOCH\"\n", ElementFormat::omm_csv},
             Case{"OBJECT_NAME", ElementFormat::omm_csv},
             Case{"OBJECT_NAMES,EPOCH\n", ElementFormat::text},
             Case{"OBJECT_NAME 1\n1 25544U ...", ElementFormat::text},
             Case{"object_name,epoch\n", ElementFormat::text},
             Case{"ISS (ZARYA)\n1 25544U", ElementFormat::text},
             Case{"", ElementFormat::text},
             Case{" \n ", ElementFormat::text},
             Case{"<html>[]</html>", ElementFormat::text},
         }) {
        EXPECT_EQ(detect_element_format(c.text), c.format) << c.text;
        const auto parsed = parse_elements(c.text);
        // Detection and parsing may disagree on success: a lone object is recognised as JSON
        // although the reader wants an array. The format is compared just for texts that parse.
        if (parsed.ok()) {
            EXPECT_EQ(parsed->format, c.format) << c.text;
        }
    }
}

}  // namespace
}  // namespace corvane
