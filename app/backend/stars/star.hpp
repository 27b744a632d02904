#pragma once
// One star of the catalogue.

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

struct Star {
    int32_t hip;                      // catalogue number
    std::optional<std::string> name;  // common name, when it has one
    double ra_deg;                    // right ascension
    double dec_deg;                   // declination
    double mag;                       // visual magnitude (smaller is brighter)
};

}  // namespace corvane
