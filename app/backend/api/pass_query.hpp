#pragma once
// The query of a pass request: "days" and "min_alt".

#include <optional>
#include <string>
#include <string_view>

#include "corvane/result.hpp"

namespace corvane {

// The pass request's query parameters, as given (no defaults or clamping applied).
struct PassQuery {
    std::optional<double> days;
    std::optional<double> min_alt;
};

// Reads "days" and "min_alt" from a query string in the order the pairs appear; other names
// are ignored. The error is the reason text, e.g. "invalid float literal".
Result<PassQuery, std::string> parse_pass_query(std::string_view query);

}  // namespace corvane
