#pragma once
// The parts of a request target.

#include <string_view>

namespace corvane {

// Splits "/a/b?x=1" into path and query (the query without its '?'); an absolute-form
// target ("http://host:port/a") gives its path.
struct TargetParts {
    std::string_view path;
    std::string_view query;
};
TargetParts split_target(std::string_view target);

}  // namespace corvane
