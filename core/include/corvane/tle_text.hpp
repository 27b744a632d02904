#pragma once
// Grouping of three-line element text (name line, line 1, line 2) into named sets.

#include <string_view>
#include <vector>

#include "corvane/element_parse.hpp"

namespace corvane {

// Decodes the bytes as UTF-8 (invalid sequences become U+FFFD), splits them into lines,
// drops blank lines and takes the rest three at a time. A group that fails the line-number
// test or the parser is skipped and listed with the line of its first line; so are the one
// or two lines left over at the end. Never re-aligns by one line. The format is text.
ElementParse read_element_text(std::string_view bytes);

// The sets of read_element_text alone.
std::vector<NamedElementSet> parse_element_text(std::string_view bytes);

}  // namespace corvane
