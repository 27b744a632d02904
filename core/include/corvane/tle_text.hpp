#pragma once
// Grouping of three-line element text (name line, line 1, line 2) into named sets.

#include <string>
#include <string_view>
#include <vector>

#include "corvane/element_set.hpp"

namespace corvane {

struct NamedElementSet {
    std::string name;  // the name line without surrounding white space
    ElementSet set;
};

// Decodes the bytes as UTF-8 (invalid sequences become U+FFFD), splits them into lines,
// drops blank lines and takes the rest three at a time; groups that fail the line-number
// test or the parser are skipped silently. Never re-aligns by one line.
std::vector<NamedElementSet> parse_element_text(std::string_view bytes);

}  // namespace corvane
