#pragma once
// The EPOCH of an Orbit Mean-Elements Message, read exactly from its digits.

#include <cstdint>
#include <string>
#include <string_view>

#include "corvane/result.hpp"
#include "corvane/time.hpp"

namespace corvane::detail {

struct OmmEpoch {
    UtcDateTime date_time;           // nanoseconds past the ninth fraction digit are dropped
    int64_t seconds_since_2000 = 0;  // whole seconds, truncated toward zero
    int year_two_digit = 0;          // as the element lines would write it
    double day_of_year = 0;          // 1.0 at the year's first midnight
};

// "2022-06-15T23:35:23.889696", with or without a final Z, or with the ordinal date
// "2022-166T23:35:23.889696". Years 1957..2056 only: the propagator reads its epoch from the
// two-digit year. A leap second (:60) is refused, as UTC days here have no room for it.
Result<OmmEpoch, std::string> read_omm_epoch(std::string_view text);

}  // namespace corvane::detail
