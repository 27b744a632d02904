#pragma once
// The JSON documents of the HTTP API, written as compact text. Documents the API builds
// itself carry their keys in ascending byte order; the observer keeps its declared order.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/observer.hpp"
#include "corvane/passes.hpp"

namespace corvane {

// One of "N", "NE", ..., "NW"; sectors start on whole degrees (22.9 is "N", 23.0 is "NE").
std::string_view compass_dir(double az_deg);

// Halves away from zero: 423.5 -> 424.0, 45.25 -> 45.3.
double round_whole(double value);
double round_tenth(double value);

std::string health_document(std::string_view version);
std::string observer_document(const Observer& observer);
std::string tle_count_document(std::size_t count);
std::string error_document(std::string_view message);

// What a pass request answers: the effective query values, the observer's name, the
// matched set's stored name and the predicted passes in their order.
struct PassReport {
    double days;
    double min_peak_alt_deg;
    std::string observer;
    std::string satellite;
    std::vector<Pass> passes;
};
std::string pass_document(const PassReport& report);

}  // namespace corvane
