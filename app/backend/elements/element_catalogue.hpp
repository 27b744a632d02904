#pragma once
// The element sets the sky is computed from: the union of every source's sets, each with
// its source and its propagator made ready once per download, so that a snapshot only
// propagates.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/element_parse.hpp"
#include "corvane/prepared_satellite.hpp"
#include "corvane/tle_text.hpp"

namespace corvane {

using ElementList = std::vector<NamedElementSet>;

// The sets of one answer, each made ready for propagation.
struct SourceSets {
    ElementList sets;
    std::vector<std::optional<PreparedSatellite>> prepared;  // beside sets; nothing where a set cannot be initialised
};

SourceSets prepare_sets(ElementList sets);

struct ElementCatalogue {
    ElementList sets;                                        // in source order, each answer in its own order
    std::vector<std::optional<PreparedSatellite>> prepared;  // beside sets
    std::vector<std::uint32_t> source_of;                    // beside sets: an index into `sources`
    std::vector<std::string> sources;                        // the sources' texts, in the list's order

    const std::string& source_text(std::size_t set) const { return sources[source_of[set]]; }
};

// The sets of one source called `source`, in their order, duplicates and all (tests, tools).
ElementCatalogue catalogue_of(ElementList sets, std::string source = {});

struct SourceContribution {
    std::string source;
    const SourceSets* sets = nullptr;  // nothing yet: the source adds no sets
};

// The union of the sources: each catalogue number once. Where several sets carry one
// number, the one with the latest epoch stands in the place where the number first
// appeared; of equal epochs the first one stays.
ElementCatalogue unite_sources(std::span<const SourceContribution> sources);

// An epoch as (seconds since 1970-01-01, nanoseconds): later epochs compare greater.
std::pair<std::int64_t, std::int32_t> epoch_key(const ElementSet& set);

}  // namespace corvane
