#pragma once
// The parts of a request target.

#include <optional>
#include <string_view>

namespace corvane {

// Splits "/a/b?x=1" into path and query (the query without its '?'). An absolute-form target
// ("http://host:port/a", scheme in any letter case) gives its path and its authority.
struct TargetParts {
    std::string_view path;
    std::string_view query;
    std::optional<std::string_view> authority;  // "host:port" of an absolute-form target
};
TargetParts split_target(std::string_view target);

}  // namespace corvane
