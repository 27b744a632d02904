#include "backend/elements/element_catalogue.hpp"

#include <unordered_map>

#include "corvane/time.hpp"

namespace corvane {

SourceSets prepare_sets(ElementList sets) {
    SourceSets prepared;
    prepared.prepared.reserve(sets.size());
    for (const NamedElementSet& entry : sets) {
        auto satellite = PreparedSatellite::prepare(entry.set);
        prepared.prepared.push_back(satellite ? std::optional<PreparedSatellite>(std::move(satellite).value())
                                              : std::nullopt);
    }
    prepared.sets = std::move(sets);
    return prepared;
}

ElementCatalogue catalogue_of(ElementList sets, std::string source) {
    SourceSets prepared = prepare_sets(std::move(sets));
    ElementCatalogue catalogue;
    catalogue.source_of.assign(prepared.sets.size(), 0);
    catalogue.sets = std::move(prepared.sets);
    catalogue.prepared = std::move(prepared.prepared);
    catalogue.sources.push_back(std::move(source));
    return catalogue;
}

std::pair<std::int64_t, std::int32_t> epoch_key(const ElementSet& set) {
    const UtcDateTime& t = set.epoch;
    const std::int64_t seconds = days_from_civil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    return {seconds, t.nanosecond};
}

ElementCatalogue unite_sources(std::span<const SourceContribution> sources) {
    ElementCatalogue catalogue;
    std::size_t total = 0;
    for (const SourceContribution& source : sources) {
        catalogue.sources.push_back(source.source);
        if (source.sets) total += source.sets->sets.size();
    }
    catalogue.sets.reserve(total);
    catalogue.prepared.reserve(total);
    catalogue.source_of.reserve(total);

    std::unordered_map<std::int32_t, std::size_t> place;  // catalogue number -> index in the union
    place.reserve(total);
    for (std::uint32_t s = 0; s < sources.size(); ++s) {
        const SourceSets* sets = sources[s].sets;
        if (!sets) continue;
        for (std::size_t i = 0; i < sets->sets.size(); ++i) {
            const NamedElementSet& entry = sets->sets[i];
            const auto [found, added] = place.try_emplace(entry.set.catalog_number, catalogue.sets.size());
            if (added) {
                catalogue.sets.push_back(entry);
                catalogue.prepared.push_back(sets->prepared[i]);
                catalogue.source_of.push_back(s);
                continue;
            }
            const std::size_t at = found->second;
            if (epoch_key(entry.set) > epoch_key(catalogue.sets[at].set)) {
                catalogue.sets[at] = entry;
                catalogue.prepared[at] = sets->prepared[i];
                catalogue.source_of[at] = s;
            }
        }
    }
    return catalogue;
}

}  // namespace corvane
