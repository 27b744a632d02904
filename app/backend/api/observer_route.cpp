#include "backend/api/observer_route.hpp"

#include "backend/api/api_documents.hpp"
#include "backend/api/observer_update.hpp"
#include "backend/text/case.hpp"

namespace corvane {

namespace http = boost::beast::http;

namespace {

// "application/json", parameters such as "; charset=utf-8" and letter case aside.
bool is_json_media_type(std::string_view content_type) {
    std::string_view media = content_type.substr(0, content_type.find(';'));
    while (!media.empty() && (media.front() == ' ' || media.front() == '\t')) media.remove_prefix(1);
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
    return equals_ignoring_ascii_case(media, kJsonType);
}

}  // namespace

ApiResponse get_observer(const ObserverCell& observer) { return json_answer(observer_document(observer.get())); }

ApiResponse put_observer(ObserverCell& observer, std::optional<std::string_view> content_type,
                         std::string_view body) {
    if (!content_type || !is_json_media_type(*content_type)) {
        return {http::status::unsupported_media_type, kPlainTextType, "content-type must be application/json"};
    }
    if (body.size() > kObserverBodyLimit) {
        return {http::status::payload_too_large, kPlainTextType, "the observer must be sent in at most 4096 bytes"};
    }
    auto update = parse_observer_update(body);
    if (!update) return {http::status::bad_request, kPlainTextType, update.error()};
    observer.set(*update);
    return json_answer(observer_document(*update));
}

}  // namespace corvane
