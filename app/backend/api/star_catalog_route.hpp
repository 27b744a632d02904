#pragma once
// GET "/api/v1/stars/catalog": the catalogue in use, in its compact binary form, for the page
// to load once and revalidate cheaply.

#include <optional>
#include <string_view>

#include "backend/api/response.hpp"
#include "backend/stars/star_catalogs.hpp"

namespace corvane {

inline constexpr std::string_view kOctetStreamType = "application/octet-stream";

struct StarCatalogAnswer {
    ApiResponse response;  // 200 with the bytes, or 304 without a body
    std::string etag;      // the catalogue's entity tag, for both
};

// 304 when If-None-Match lists the catalogue's tag (or "*"); 200 otherwise.
StarCatalogAnswer get_star_catalog(const StarCatalogs& catalogs, std::optional<std::string_view> if_none_match);

}  // namespace corvane
