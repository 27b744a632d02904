#include "backend/stars/star_catalogs.hpp"

#include <cstdlib>

#include "backend/stars/star_catalog.hpp"
#include "backend/stars/star_catalog_binary.hpp"
#include "backend/text/utf8.hpp"
#include "logging/log.hpp"

namespace corvane {

std::string_view star_catalog_choice_name(StarCatalogChoice choice) {
    return choice == StarCatalogChoice::full ? "full" : "naked_eye";
}

std::optional<StarCatalogChoice> parse_star_catalog_choice(std::string_view text) {
    if (text == "naked_eye") return StarCatalogChoice::naked_eye;
    if (text == "full") return StarCatalogChoice::full;
    return std::nullopt;
}

std::string_view star_catalog_file_name(StarCatalogChoice choice) {
    return choice == StarCatalogChoice::full ? "hipparcos_all.json" : "hipparcos_full.json";
}

StarCatalog::StarCatalog(std::vector<Star> stars, std::string source)
    : stars_(std::move(stars)),
      source_(std::move(source)),
      binary_(std::make_shared<const std::string>(encode_star_catalog(stars_))),
      etag_(star_catalog_etag(*binary_)) {}

std::optional<StarCatalogChoice> star_catalog_choice_from_environment() {
    const char* env = std::getenv("CORVANE_STAR_CATALOG");
    if (env == nullptr) return std::nullopt;
    return parse_star_catalog_choice(env);
}

std::shared_ptr<const StarCatalog> load_star_catalog(StarCatalogChoice choice) {
    std::string source;
    auto stars = load_stars_from(star_catalog_candidates(choice), &source);
    return std::make_shared<const StarCatalog>(std::move(stars), std::move(source));
}

StarCatalogs::StarCatalogs(Loader loader, StarCatalogChoice initial) : loader_(std::move(loader)), choice_(initial) {
    current_ = loader_(initial);
    loaded_[initial] = current_;
}

StarCatalogs::StarCatalogs(std::shared_ptr<const StarCatalog> only)
    : StarCatalogs([only](StarCatalogChoice) { return only; }, StarCatalogChoice::naked_eye) {}

std::shared_ptr<const StarCatalog> StarCatalogs::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

StarCatalogChoice StarCatalogs::choice() const {
    std::lock_guard lock(mutex_);
    return choice_;
}

void StarCatalogs::choose(StarCatalogChoice choice) {
    std::lock_guard loading(load_mutex_);
    std::shared_ptr<const StarCatalog> next;
    {
        std::lock_guard lock(mutex_);
        if (const auto found = loaded_.find(choice); found != loaded_.end()) next = found->second;
    }
    // Read without the lock: snapshots and the catalogue route go on with the old one meanwhile.
    if (!next) next = loader_(choice);
    std::lock_guard lock(mutex_);
    loaded_[choice] = next;
    if (choice_ != choice) {
        log::info("star catalog chosen", {{"catalog", std::string(star_catalog_choice_name(choice))},
                                          {"count", next->stars().size()}});
    }
    choice_ = choice;
    current_ = std::move(next);
}

}  // namespace corvane
