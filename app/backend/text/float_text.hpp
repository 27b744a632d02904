#pragma once
// Floating-point numbers written as decimal text, read the same in every locale.

#include <string_view>

#include "corvane/result.hpp"

namespace corvane {

// A floating-point number in decimal text only: optional sign, digits with an optional
// fraction and exponent, or inf / infinity / nan in any letter case.
// Empty text and anything else are distinct failures.
enum class FloatTextError { empty, invalid };
Result<double, FloatTextError> parse_float_text(std::string_view text);

}  // namespace corvane
