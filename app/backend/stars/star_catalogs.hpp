#pragma once
// The star catalogue in use: one of the two that ship (the naked-eye stars or the whole
// Hipparcos catalogue), swappable at run time like the element store. Readers take the
// current catalogue and keep it for as long as they use it; a switch never changes it
// under them.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/stars/star.hpp"

namespace corvane {

enum class StarCatalogChoice {
    naked_eye,  // hipparcos_full.json: the 8,874 stars of magnitude 6.5 and brighter
    full,       // hipparcos_all.json: all 118,216 stars
};

// "naked_eye" and "full", as the settings and the environment spell them.
std::string_view star_catalog_choice_name(StarCatalogChoice choice);
std::optional<StarCatalogChoice> parse_star_catalog_choice(std::string_view text);
// The file of the choice in the data folder.
std::string_view star_catalog_file_name(StarCatalogChoice choice);

// One loaded catalogue with its compact binary form and entity tag, made once. Immutable.
class StarCatalog {
public:
    StarCatalog(std::vector<Star> stars, std::string source);

    const std::vector<Star>& stars() const { return stars_; }
    // The path it was read from; empty when it was made in memory.
    const std::string& source() const { return source_; }
    // The binary form the catalogue route serves, shared so that an answer can outlive a switch.
    const std::shared_ptr<const std::string>& binary() const { return binary_; }
    const std::string& etag() const { return etag_; }

private:
    std::vector<Star> stars_;
    std::string source_;
    std::shared_ptr<const std::string> binary_;
    std::string etag_;
};

// The value of $CORVANE_STAR_CATALOG when it names a choice ("naked_eye" or "full") rather
// than a file.
std::optional<StarCatalogChoice> star_catalog_choice_from_environment();

// Reads the catalogue of a choice from the usual places (star_catalog_candidates).
std::shared_ptr<const StarCatalog> load_star_catalog(StarCatalogChoice choice);

class StarCatalogs {
public:
    using Loader = std::function<std::shared_ptr<const StarCatalog>(StarCatalogChoice)>;

    // Loads the initial choice at once (blocking).
    StarCatalogs(Loader loader, StarCatalogChoice initial);
    // One catalogue for every choice (tests, tools).
    explicit StarCatalogs(std::shared_ptr<const StarCatalog> only);

    std::shared_ptr<const StarCatalog> current() const;
    StarCatalogChoice choice() const;

    // Makes `choice` the catalogue in use: the next snapshot and the catalogue route read
    // it. The first switch to a choice reads its file (blocking: call it off the connection
    // threads); a catalogue once read is kept, so switching back costs nothing.
    void choose(StarCatalogChoice choice);

private:
    Loader loader_;
    mutable std::mutex mutex_;  // guards what follows; never held while a file is read
    StarCatalogChoice choice_;
    std::shared_ptr<const StarCatalog> current_;
    std::map<StarCatalogChoice, std::shared_ptr<const StarCatalog>> loaded_;
    std::mutex load_mutex_;  // one file read at a time
};

}  // namespace corvane
