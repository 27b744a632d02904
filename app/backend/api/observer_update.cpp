#include "backend/api/observer_update.hpp"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "backend/text/trim.hpp"
#include "backend/text/utf8.hpp"

namespace corvane {
namespace {

struct Range {
    const char* member;
    double min;
    double max;
    const char* message;
};

constexpr Range kLatitude{"latitude_deg", -90.0, 90.0, "latitude_deg must be a number from -90 to 90"};
constexpr Range kLongitude{"longitude_deg", -180.0, 180.0, "longitude_deg must be a number from -180 to 180"};
constexpr Range kElevation{"elevation_m", -500.0, 10000.0, "elevation_m must be a number from -500 to 10000"};

std::optional<double> read_number(const nlohmann::json& object, const Range& range) {
    const auto it = object.find(range.member);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < range.min || value > range.max) return std::nullopt;
    return value;
}

}  // namespace

Result<Observer, std::string> parse_observer_update(std::string_view body) {
    const auto document = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        return fail(std::string(
            "body must be a JSON object with name, latitude_deg, longitude_deg and elevation_m"));
    }

    Observer observer{};
    const auto name = document.find("name");
    if (name == document.end() || !name->is_string()) {
        return fail(std::string("name must be text of 1 to 100 characters"));
    }
    observer.name = trim_utf8(name->get_ref<const std::string&>());
    const std::size_t length = count_code_points(observer.name);
    if (length < 1 || length > 100) {
        return fail(std::string("name must be text of 1 to 100 characters"));
    }

    for (const auto& [range, field] : {std::pair{&kLatitude, &observer.latitude_deg},
                                       std::pair{&kLongitude, &observer.longitude_deg},
                                       std::pair{&kElevation, &observer.elevation_m}}) {
        const auto value = read_number(document, *range);
        if (!value) return fail(std::string(range->message));
        *field = *value;
    }
    return observer;
}

}  // namespace corvane
