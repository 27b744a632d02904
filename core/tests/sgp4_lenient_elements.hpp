#pragma once
// A forgiving reader of two element lines, for tests and benchmarks only: it skips the
// checksum and reads blank numeric fields as zero, so that the standard verification set
// (which carries bad checksums and blank fields on purpose) reaches the propagator.
// The application reads element sets with the strict parser.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "corvane/element_set.hpp"

namespace corvane::testing {

// Columns [begin, end) of a line (0-based), blank when the line is shorter.
inline std::string lenient_field(std::string_view line, std::size_t begin, std::size_t end) {
    if (begin >= line.size()) return {};
    return std::string(line.substr(begin, std::min(end, line.size()) - begin));
}

inline bool is_blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

inline double lenient_number(std::string_view line, std::size_t begin, std::size_t end) {
    const std::string s = lenient_field(line, begin, end);
    return is_blank(s) ? 0.0 : std::strtod(s.c_str(), nullptr);
}

// "-12345-6" style: sign, five digits with an implied leading decimal point, signed exponent.
inline double lenient_exponential(std::string_view line, std::size_t begin) {
    const std::string s = lenient_field(line, begin, begin + 8);
    if (s.size() < 8 || is_blank(s)) return 0.0;
    std::string mantissa = "0." + s.substr(1, 5);
    for (char& c : mantissa)
        if (c == ' ') c = '0';
    double value = std::strtod(mantissa.c_str(), nullptr);
    if (s[0] == '-') value = -value;
    const std::string exponent = s.substr(6, 2);
    const int e = is_blank(exponent) ? 0 : std::atoi(exponent.c_str());
    return value * std::pow(10.0, e);
}

inline ElementSet lenient_element_set(std::string_view name, std::string_view line1,
                                      std::string_view line2) {
    ElementSet e;
    e.object_name = std::string(name);
    e.catalog_number = static_cast<int32_t>(lenient_number(line1, 2, 7));
    e.epoch_year_two_digit = static_cast<int>(lenient_number(line1, 18, 20));
    e.epoch_day_of_year = lenient_number(line1, 20, 32);
    e.mean_motion_dot = lenient_number(line1, 33, 43);
    e.mean_motion_ddot = lenient_exponential(line1, 44);
    e.bstar = lenient_exponential(line1, 53);
    e.inclination_deg = lenient_number(line2, 8, 16);
    e.raan_deg = lenient_number(line2, 17, 25);
    std::string ecc = "0." + lenient_field(line2, 26, 33);
    for (char& c : ecc)
        if (c == ' ') c = '0';
    e.eccentricity = std::strtod(ecc.c_str(), nullptr);
    e.arg_perigee_deg = lenient_number(line2, 34, 42);
    e.mean_anomaly_deg = lenient_number(line2, 43, 51);
    e.mean_motion_rev_per_day = lenient_number(line2, 52, 63);
    e.revolution_number = static_cast<int64_t>(lenient_number(line2, 63, 68));
    return e;
}

}  // namespace corvane::testing
