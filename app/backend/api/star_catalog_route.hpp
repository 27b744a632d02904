#pragma once
// GET "/api/v1/stars/catalog": the catalogue in use, in its compact binary form, for the page
// to load once and revalidate cheaply. With "mag_max=M", only its stars of magnitude M and
// brighter, in the same form: a few kilobytes that let a page draw the bright sky while the
// whole catalogue (megabytes) is still on its way.

#include <optional>
#include <string>
#include <string_view>

#include "backend/api/response.hpp"
#include "backend/stars/star_catalogs.hpp"
#include "corvane/result.hpp"

namespace corvane {

inline constexpr std::string_view kOctetStreamType = "application/octet-stream";

struct StarCatalogQuery {
    std::optional<double> mag_max;  // "mag_max": a finite number
};

// Other names are ignored. The error is the plain-text answer naming the value.
Result<StarCatalogQuery, std::string> parse_star_catalog_query(std::string_view raw_query);

struct StarCatalogAnswer {
    ApiResponse response;  // 200 with the bytes, or 304 without a body
    std::string etag;      // the entity tag of those bytes, for both
};

// 304 when If-None-Match lists the answer's tag (or "*"); 200 otherwise.
StarCatalogAnswer get_star_catalog(const StarCatalogs& catalogs, const StarCatalogQuery& query,
                                   std::optional<std::string_view> if_none_match);

}  // namespace corvane
