#pragma once
// Reading the parts of a request target: path segments, percent escapes and the pass query.

#include <optional>
#include <string>
#include <string_view>

#include "corvane/result.hpp"

namespace corvane {

// Splits "/a/b?x=1" into path and query (the query without its '?'); an absolute-form
// target ("http://host:port/a") gives its path.
struct TargetParts {
    std::string_view path;
    std::string_view query;
};
TargetParts split_target(std::string_view target);

// Replaces every %XX escape by its byte; a '%' without two hex digits stays as it is.
// With plus_is_space (form encoding) '+' becomes a space.
std::string percent_decode(std::string_view text, bool plus_is_space = false);

bool is_valid_utf8(std::string_view bytes);

// A floating-point number in decimal text only: optional sign, digits with an optional
// fraction and exponent, or inf / infinity / nan in any letter case.
// Empty text and anything else are distinct failures.
enum class FloatTextError { empty, invalid };
Result<double, FloatTextError> parse_float_text(std::string_view text);

// The pass request's query parameters, as given (no defaults or clamping applied).
struct PassQuery {
    std::optional<double> days;
    std::optional<double> min_alt;
};

// Reads "days" and "min_alt" from a query string in the order the pairs appear; other names
// are ignored. The error is the reason text, e.g. "invalid float literal".
Result<PassQuery, std::string> parse_pass_query(std::string_view query);

}  // namespace corvane
