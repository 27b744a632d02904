#include "backend/api/passes_route.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "backend/api/api_documents.hpp"
#include "backend/api/catalogue_query.hpp"
#include "backend/api/pass_query.hpp"
#include "backend/text/case.hpp"
#include "backend/text/percent.hpp"
#include "backend/text/utf8.hpp"

namespace corvane {

namespace http = boost::beast::http;

namespace {

double effective_days(const std::optional<double>& days) {
    const double value = days.value_or(14.0);
    if (value < 1.0) return 1.0;
    if (value > 30.0) return 30.0;
    return value;  // NaN stays NaN
}

double effective_min_alt(const std::optional<double>& min_alt) {
    if (!min_alt) return 10.0;
    return std::isnan(*min_alt) || *min_alt < 0.0 ? 0.0 : *min_alt;
}

}  // namespace

std::variant<PassSearch, ApiResponse> prepare_passes(std::string_view raw_name, std::string_view raw_query,
                                                     const ElementStore& tles, const ObserverCell& observer) {
    const std::string name = percent_decode(raw_name);
    if (!is_valid_utf8(name)) {
        return ApiResponse{http::status::bad_request, kPlainTextType, "Invalid URL: Invalid UTF-8 in `name`"};
    }
    const auto query = parse_pass_query(raw_query);
    if (!query) {
        return ApiResponse{http::status::bad_request, kPlainTextType,
                           "Failed to deserialize query string: " + query.error()};
    }

    const std::string needle = to_lower_utf8(name);
    const auto number = catalogue_number_query(name);
    const auto matches = [&](const NamedElementSet& entry) {
        if (number) return entry.set.catalog_number == *number;
        return to_lower_utf8(entry.name).find(needle) != std::string::npos;
    };
    auto list = tles.read();
    std::size_t index = 0;
    while (index < list->size() && !matches((*list)[index])) ++index;
    if (index == list->size()) {
        return ApiResponse{http::status::not_found, kJsonType, error_document("'" + name + "' not found")};
    }
    return PassSearch{std::move(list), index, observer.get(), effective_days(query->days),
                      effective_min_alt(query->min_alt)};
}

ApiResponse passes_answer(const PassSearch& search, std::vector<Pass> passes) {
    const PassReport report{search.days, search.min_peak_alt_deg, search.observer.name, search.satellite().name,
                            std::move(passes)};
    return json_answer(pass_document(report));
}

}  // namespace corvane
