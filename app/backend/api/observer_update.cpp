#include "backend/api/observer_update.hpp"

#include <nlohmann/json.hpp>

#include "backend/api/response.hpp"
#include "backend/settings/observer_json.hpp"
#include "backend/text/case.hpp"

namespace corvane {

Result<ObserverPlace, std::string> parse_observer_update(std::string_view body, const std::string* name) {
    auto document = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        return fail(std::string(
            "body must be a JSON object with name, latitude_deg, longitude_deg and elevation_m"));
    }
    if (name) document["name"] = *name;
    return read_observer_place(document);
}

bool is_json_media_type(std::string_view content_type) {
    std::string_view media = content_type.substr(0, content_type.find(';'));
    while (!media.empty() && (media.front() == ' ' || media.front() == '\t')) media.remove_prefix(1);
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
    return equals_ignoring_ascii_case(media, kJsonType);
}

}  // namespace corvane
