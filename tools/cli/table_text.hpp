#pragma once
// Columns for the terminal tables of look and sky.

#include <string>
#include <string_view>

#include "corvane/observer.hpp"

namespace corvane::cli {

// `text` cut or padded with spaces to `width` characters (UTF-8 code points, not bytes).
std::string column(std::string_view text, std::size_t width);

// "  12.3   245.1 WSW": altitude and azimuth with the compass point.
std::string alt_az_columns(double altitude_deg, double azimuth_deg);
// The headings above alt_az_columns.
std::string alt_az_heading();

// "Atlanta, GA (33.7490, -84.3880, 320 m)".
std::string site_text(const Observer& site);

}  // namespace corvane::cli
