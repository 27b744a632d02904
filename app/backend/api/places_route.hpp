#pragma once
// The saved places and the offline place search:
//   GET    /api/v1/places/saved          {"places":[observer objects]}, in the order saved
//   PUT    /api/v1/places/saved/{name}   saves the body's observer under the path's name
//   DELETE /api/v1/places/saved/{name}   204, or 404
//   GET    /api/v1/places/search?q=TEXT&limit=N

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "backend/api/response.hpp"
#include "backend/places/place_index.hpp"
#include "backend/settings/settings_store.hpp"

namespace corvane {

ApiResponse get_saved_places(const SettingsStore& settings);

// The name is the raw (percent-encoded) path segment; the body is read as an observer update
// (the same checks and sentences), its own name ignored. A place whose name equals a saved
// one in any letter case replaces it, under the new spelling; a new one goes last. Answers
// the saved place (200); 409 when 100 places are saved already.
ApiResponse put_saved_place(SettingsStore& settings, std::string_view raw_name,
                            std::optional<std::string_view> content_type, std::string_view body);

// 204 when a place of that name (in any letter case) was deleted; 404 with an error document
// when there is none.
ApiResponse delete_saved_place(SettingsStore& settings, std::string_view raw_name);

// The search's query: "q" (required) and "limit" (1 or more, default 10, above 50 taken as 50).
struct PlaceQuery {
    std::string text;
    std::size_t limit;
};
inline constexpr std::size_t kDefaultPlaceLimit = 10;
inline constexpr std::size_t kMaxPlaceLimit = 50;

// The query, or 400 naming the parameter.
std::variant<PlaceQuery, ApiResponse> parse_place_query(std::string_view raw_query);

// The matches as the search document; 503 with the reason when the table could not be read.
ApiResponse place_search_answer(const Result<PlaceIndex, std::string>& index, const PlaceQuery& query);

}  // namespace corvane
