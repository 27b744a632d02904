#include "backend/api/star_catalog_route.hpp"

#include <cmath>
#include <memory>

#include "backend/api/pass_query.hpp"
#include "backend/stars/star_catalog_binary.hpp"
#include "backend/text/entity_tag.hpp"
#include "backend/text/float_text.hpp"

namespace corvane {

namespace http = boost::beast::http;

Result<StarCatalogQuery, std::string> parse_star_catalog_query(std::string_view raw_query) {
    StarCatalogQuery query;
    auto refused = for_each_query_pair(raw_query, [&](const std::string& key, const std::string& value)
                                                      -> std::optional<std::string> {
        if (key != "mag_max") return std::nullopt;
        if (query.mag_max) return std::string("mag_max must be given once");
        const auto mag = parse_float_text(value);
        if (!mag || !std::isfinite(*mag)) return std::string("mag_max must be a number");
        query.mag_max = *mag;
        return std::nullopt;
    });
    if (refused) return fail(std::move(*refused));
    return query;
}

StarCatalogAnswer get_star_catalog(const StarCatalogs& catalogs, const StarCatalogQuery& query,
                                   std::optional<std::string_view> if_none_match) {
    const auto catalog = catalogs.current();
    // The body shares the catalogue's bytes: they outlive a switch for as long as it is written.
    std::shared_ptr<const std::string> body = catalog->binary();
    std::string etag = catalog->etag();
    if (query.mag_max) {
        // A few hundred stars for the usual limits: encoded on demand rather than kept.
        std::vector<Star> bright;
        for (const Star& star : catalog->stars())
            if (star.mag <= *query.mag_max) bright.push_back(star);
        auto encoded = std::make_shared<const std::string>(encode_star_catalog(bright));
        etag = star_catalog_etag(*encoded);
        body = std::move(encoded);
    }
    if (if_none_match && entity_tag_listed(*if_none_match, etag)) {
        return {{http::status::not_modified, {}, {}}, std::move(etag)};
    }
    return {{http::status::ok, kOctetStreamType, SharedText(std::move(body))}, std::move(etag)};
}

}  // namespace corvane
