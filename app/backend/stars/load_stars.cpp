// Finding and reading the catalogue file; the parsing itself is in star_catalog.cpp.
#include <cstdlib>

#include "backend/files/paths.hpp"
#include "backend/files/read_file.hpp"
#include "backend/stars/star_catalog.hpp"
#include "backend/text/utf8.hpp"
#include "logging/log.hpp"

namespace corvane {

namespace {

Result<std::vector<Star>, std::string> parse_catalog_file(const std::filesystem::path& path, std::string_view text) {
    auto stars = parse_star_catalog(text);
    if (!stars) return fail(path.string() + ": " + stars.error());
    return std::move(stars).value();
}

// Reads a candidate whole, or refuses it with the reason in the log. Missing and unreadable
// files stay silent: trying the next place is the ordinary course of the search.
Result<std::vector<Star>, std::string> read_candidate(const std::filesystem::path& path) {
    auto text = read_regular_file(path, kStarCatalogMaxBytes);
    if (!text) {
        if (text.error().refused()) {
            log::warn("star catalog skipped", {{"path", path.string()}, {"reason", text.error().reason}});
        }
        return fail(text.error().message());
    }
    return parse_catalog_file(path, *text);
}

}  // namespace

Result<std::vector<Star>, std::string> read_star_catalog(const std::filesystem::path& path) {
    auto text = read_regular_file(path, kStarCatalogMaxBytes);
    if (!text) return fail(text.error().message());
    return parse_catalog_file(path, *text);
}

std::vector<std::filesystem::path> star_catalog_candidates() {
    std::vector<std::filesystem::path> candidates;
    // A value that is not valid UTF-8 counts as unset.
    if (const char* env = std::getenv("CORVANE_STAR_CATALOG"); env != nullptr && is_valid_utf8(env)) {
        candidates.emplace_back(env);
    }
    if (const auto dir = executable_dir()) candidates.push_back(*dir / "data" / "hipparcos_full.json");
    candidates.emplace_back("./data/hipparcos_full.json");
    return candidates;
}

std::vector<Star> load_stars_from(const std::vector<std::filesystem::path>& candidates) {
    for (const std::filesystem::path& path : candidates) {
        auto stars = read_candidate(path);
        if (!stars) continue;
        log::info("star catalog loaded", {{"count", stars->size()}, {"path", path.string()}});
        return std::move(stars).value();
    }
    log::warn("star catalog not found");
    return {};
}

std::vector<Star> load_stars() { return load_stars_from(star_catalog_candidates()); }

}  // namespace corvane
