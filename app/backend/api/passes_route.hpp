#pragma once
// GET "/api/v1/passes/{name}": the coming passes of the first element set whose name
// contains the requested one, or of the set numbered N for "#N". In two steps around the
// prediction itself, which the HTTP layer runs off its connection threads: read and match
// the request, then write the answer.

#include <cstddef>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "backend/api/response.hpp"
#include "backend/elements/element_store.hpp"
#include "backend/sky/observer_cell.hpp"
#include "corvane/observer.hpp"
#include "corvane/passes.hpp"

namespace corvane {

// A request that named a set the store holds: everything the prediction needs.
struct PassSearch {
    std::shared_ptr<const ElementList> elements;  // the store's list, kept alive for the search
    std::size_t index;                            // of the matched entry
    Observer observer;
    double days;               // effective: 14 by default, clamped to [1, 30]; NaN stays NaN
    double min_peak_alt_deg;   // effective: 10 by default, a given value raised to 0

    const NamedElementSet& satellite() const { return (*elements)[index]; }
};

// The search for the raw (still percent-encoded) name segment and query, or the answer that
// refuses it: 400 for a name that is not UTF-8 or a query that does not read (path errors
// first), 404 with an error document when no stored name contains the name, in any case.
std::variant<PassSearch, ApiResponse> prepare_passes(std::string_view raw_name, std::string_view raw_query,
                                                     const ElementStore& tles, const ObserverCell& observer);

// The pass document of a finished search.
ApiResponse passes_answer(const PassSearch& search, std::vector<Pass> passes);

}  // namespace corvane
