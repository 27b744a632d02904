#pragma once
// Test-only: the element sets of the test data, and the names of parsed sets.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corvane/element_parse.hpp"
#include "corvane/tle_text.hpp"

namespace corvane::testing {

// The visual group of 2022-06-16 as three-line text: 80 sets.
inline std::vector<NamedElementSet> visual_sets() {
    const std::string path = std::string(CORVANE_TESTDATA_DIR) + "/tle/visual_2022.txt";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse_element_text(text);
}

// The sets' names, in their order.
inline std::vector<std::string> names_of(const std::vector<NamedElementSet>& sets) {
    std::vector<std::string> names;
    for (const auto& s : sets) names.push_back(s.name);
    return names;
}

inline std::vector<std::string> names_of(const ElementParse& parsed) { return names_of(parsed.sets); }

}  // namespace corvane::testing
