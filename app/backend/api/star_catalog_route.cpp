#include "backend/api/star_catalog_route.hpp"

#include "backend/text/entity_tag.hpp"

namespace corvane {

namespace http = boost::beast::http;

StarCatalogAnswer get_star_catalog(const StarCatalogs& catalogs, std::optional<std::string_view> if_none_match) {
    const auto catalog = catalogs.current();
    if (if_none_match && entity_tag_listed(*if_none_match, catalog->etag())) {
        return {{http::status::not_modified, {}, {}}, catalog->etag()};
    }
    // The body shares the catalogue's bytes: they outlive a switch for as long as it is written.
    return {{http::status::ok, kOctetStreamType, SharedText(catalog->binary())}, catalog->etag()};
}

}  // namespace corvane
