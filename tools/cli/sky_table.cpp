#include "sky_table.hpp"

#include <algorithm>
#include <cstdio>

#include "table_text.hpp"

namespace corvane::cli {

std::string sky_table(const SkyState& sky) {
    const auto heading = [](const std::string& title) { return column(title, 24) + "  " + alt_az_heading() + "\n"; };
    std::string out = "Sky over " + site_text(sky.observer) + " at " + sky.timestamp_utc + "\n\n";

    out += heading("Sun, Moon, planets up");
    for (const CelestialDto& body : sky.celestials) {
        out += "  " + column(body.body, 22) + "  " + alt_az_columns(body.altitude_deg, body.azimuth_deg) + "\n";
    }
    if (sky.celestials.empty()) out += "  (none)\n";

    out += "\n" + heading("Satellites up (" + std::to_string(sky.satellites.size()) + " of " +
                           std::to_string(sky.tle_count) + ")");
    for (const SatelliteDto& sat : sky.satellites) {
        out += "  " + column(sat.name, 22) + "  " + alt_az_columns(sat.altitude_deg, sat.azimuth_deg) + "\n";
    }
    if (sky.satellites.empty()) out += "  (none)\n";

    std::vector<const StarDto*> stars;
    for (const StarDto& star : sky.stars) stars.push_back(&star);
    std::stable_sort(stars.begin(), stars.end(), [](const StarDto* a, const StarDto* b) { return a->mag < b->mag; });
    const std::size_t shown = std::min(stars.size(), kTableStars);
    out += "\n" + heading("Stars up (" + std::to_string(stars.size()) + ")").insert(24, "    Mag");
    for (std::size_t i = 0; i < shown; ++i) {
        const StarDto& star = *stars[i];
        char mag[16];
        std::snprintf(mag, sizeof mag, "%5.2f", star.mag);
        out += "  " + column(star.name.value_or("HIP " + std::to_string(star.hip)), 22) + "  " + mag + "  " +
               alt_az_columns(star.altitude_deg, star.azimuth_deg) + "\n";
    }
    if (stars.size() > shown) out += "  … and " + std::to_string(stars.size() - shown) + " fainter\n";
    return out;
}

}  // namespace corvane::cli
