#include "backend/api/places_route.hpp"

#include <algorithm>
#include <charconv>

#include "backend/api/api_documents.hpp"
#include "backend/api/observer_route.hpp"
#include "backend/api/observer_update.hpp"
#include "backend/api/pass_query.hpp"
#include "backend/settings/settings_json.hpp"
#include "backend/text/percent.hpp"
#include "backend/text/trim.hpp"
#include "backend/text/utf8.hpp"

namespace corvane {

namespace http = boost::beast::http;

namespace {

// The place's name from the path: percent-decoded, trimmed; or 400 when it is not UTF-8.
std::variant<std::string, ApiResponse> place_name(std::string_view raw_name) {
    std::string name = percent_decode(raw_name);
    if (!is_valid_utf8(name)) {
        return ApiResponse{http::status::bad_request, kPlainTextType, "Invalid URL: Invalid UTF-8 in `name`"};
    }
    return trim_utf8(name);
}

std::vector<ObserverPlace>::iterator find_place(std::vector<ObserverPlace>& places, std::string_view name) {
    return std::find_if(places.begin(), places.end(),
                        [&](const ObserverPlace& place) { return same_place_name(place.observer.name, name); });
}

}  // namespace

ApiResponse get_saved_places(const SettingsStore& settings) { return json_answer(places_document(settings.current().places)); }

ApiResponse put_saved_place(SettingsStore& settings, std::string_view raw_name,
                            std::optional<std::string_view> content_type, std::string_view body) {
    auto name = place_name(raw_name);
    if (auto* refusal = std::get_if<ApiResponse>(&name)) return std::move(*refusal);
    if (!content_type || !is_json_media_type(*content_type)) {
        return {http::status::unsupported_media_type, kPlainTextType, "content-type must be application/json"};
    }
    if (body.size() > kObserverBodyLimit) {
        return {http::status::payload_too_large, kPlainTextType, "the observer must be sent in at most 4096 bytes"};
    }
    auto place = parse_observer_update(body, &std::get<std::string>(name));
    if (!place) return {http::status::bad_request, kPlainTextType, place.error()};

    bool full = false;
    auto saved = settings.update([&](Settings& stored) -> std::optional<std::string> {
        const auto same = find_place(stored.places, place->observer.name);
        if (same != stored.places.end()) {
            *same = *place;
            return std::nullopt;
        }
        if (stored.places.size() >= kMaxPlaces) {
            full = true;
            return "at most 100 places can be saved; delete one first";
        }
        stored.places.push_back(*place);
        return std::nullopt;
    });
    if (!saved) {
        if (full) return {http::status::conflict, kPlainTextType, saved.error().message};
        return settings_failure(saved.error());
    }
    return json_answer(observer_document(*place));
}

ApiResponse delete_saved_place(SettingsStore& settings, std::string_view raw_name) {
    auto name = place_name(raw_name);
    if (auto* refusal = std::get_if<ApiResponse>(&name)) return std::move(*refusal);
    const std::string& wanted = std::get<std::string>(name);
    bool missing = false;
    auto saved = settings.update([&](Settings& stored) -> std::optional<std::string> {
        const auto same = find_place(stored.places, wanted);
        if (same == stored.places.end()) {
            missing = true;
            return "no saved place is named '" + wanted + "'";
        }
        stored.places.erase(same);
        return std::nullopt;
    });
    if (!saved) {
        if (missing) return {http::status::not_found, kJsonType, error_document(saved.error().message)};
        return settings_failure(saved.error());
    }
    return {http::status::no_content, {}, {}};
}

std::variant<PlaceQuery, ApiResponse> parse_place_query(std::string_view raw_query) {
    std::optional<std::string> text;
    std::optional<std::size_t> limit;
    auto refused = for_each_query_pair(raw_query, [&](const std::string& key, const std::string& value) -> std::optional<std::string> {
        if (key == "q") {
            if (text) return "duplicate field `q`";
            if (!is_valid_utf8(value)) return "`q`: invalid UTF-8";
            text = value;
        } else if (key == "limit") {
            if (limit) return "duplicate field `limit`";
            std::size_t number = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            const bool whole = !value.empty() && end == value.data() + value.size();
            if (whole && error == std::errc::result_out_of_range) {
                number = kMaxPlaceLimit;
            } else if (!whole || error != std::errc{} || number < 1) {
                return "`limit`: expected a whole number from 1 to 50";
            }
            limit = std::min(number, kMaxPlaceLimit);
        }
        return std::nullopt;
    });
    if (!refused && !text) refused = "missing field `q`";
    if (refused) {
        return ApiResponse{http::status::bad_request, kPlainTextType, "Failed to deserialize query string: " + *refused};
    }
    return PlaceQuery{std::move(*text), limit.value_or(kDefaultPlaceLimit)};
}

ApiResponse place_search_answer(const Result<PlaceIndex, std::string>& index, const PlaceQuery& query) {
    if (!index) {
        return {http::status::service_unavailable, kPlainTextType, "the place table could not be read: " + index.error()};
    }
    return json_answer(place_search_document(index->search(query.text, query.limit)));
}

}  // namespace corvane
