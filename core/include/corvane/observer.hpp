#pragma once
// The place from which the sky is seen.

#include <string>

namespace corvane {

struct Observer {
    std::string name;      // label of the site, shown to the user
    double latitude_deg;   // geodetic latitude, north positive
    double longitude_deg;  // longitude, east positive
    double elevation_m;    // height above the WGS-84 ellipsoid

    // The built-in site: Atlanta, GA.
    static Observer atlanta();

    friend bool operator==(const Observer&, const Observer&) = default;
};

}  // namespace corvane
