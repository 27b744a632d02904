#include "backend/router.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "backend/api_documents.hpp"
#include "backend/observer_update.hpp"
#include "backend/static_files.hpp"
#include "backend/text_case.hpp"
#include "backend/url_text.hpp"
#include "corvane/passes.hpp"
#include "corvane/time.hpp"
#include "logging/log.hpp"

namespace corvane {
namespace http = boost::beast::http;
namespace asio = boost::asio;

namespace {

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kPlainText = "text/plain; charset=utf-8";
constexpr std::string_view kDefaultVersion = "0.1.0";
constexpr std::string_view kPassesPrefix = "/api/v1/passes/";
// The request log is the HTTP layer's, not the application's own: the default filter keeps
// its DEBUG events out and lets its errors through.
constexpr std::string_view kRequestLogTarget = "corvane_http";

enum class Handler { health, observer, sky, sky_stream, tle_refresh, passes };

struct Route {
    std::string_view path;
    Handler handler;
    std::string_view allow;
};

// In table order; the pass route is matched by its prefix below.
constexpr Route kRoutes[] = {
    {"/api/v1/health", Handler::health, "GET, HEAD"},
    {"/api/v1/observer", Handler::observer, "GET, HEAD, PUT"},
    {"/api/v1/sky", Handler::sky, "GET, HEAD"},
    {"/api/v1/sky/stream", Handler::sky_stream, "GET, HEAD"},
    {"/api/v1/sky/celestials", Handler::sky, "GET, HEAD"},
    {"/api/v1/sky/satellites", Handler::sky, "GET, HEAD"},
    {"/api/v1/tle/refresh", Handler::tle_refresh, "POST"},
};
constexpr Route kPassesRoute{kPassesPrefix, Handler::passes, "GET, HEAD"};

std::string_view to_std(boost::beast::string_view text) { return {text.data(), text.size()}; }
boost::beast::string_view to_beast(std::string_view text) { return {text.data(), text.size()}; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

HttpResponse respond(const HttpRequest& request, http::status status, std::string_view content_type = {},
                     std::string body = {}) {
    HttpResponse response{status, request.version()};
    if (!content_type.empty()) response.set(http::field::content_type, to_beast(content_type));
    response.body() = std::move(body);
    response.keep_alive(request.keep_alive());
    return response;
}

HttpResponse method_not_allowed(const HttpRequest& request, std::string_view allow) {
    HttpResponse response = respond(request, http::status::method_not_allowed);
    response.set(http::field::allow, to_beast(allow));
    return response;
}

bool is_get_or_head(const HttpRequest& request) {
    return request.method() == http::verb::get || request.method() == http::verb::head;
}

bool allows(const Route& route, http::verb method) {
    switch (route.handler) {
        case Handler::tle_refresh: return method == http::verb::post;
        case Handler::observer:
            return method == http::verb::get || method == http::verb::head || method == http::verb::put;
        default: return method == http::verb::get || method == http::verb::head;
    }
}

// A DNS-rebound page reaches us under its own host name; only our loopback names pass.
bool host_allowed(const HttpRequest& request, uint16_t port) {
    const auto found = request.find(http::field::host);
    if (found == request.end()) return false;
    const std::string_view host = to_std(found->value());
    const std::size_t colon = host.rfind(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view name = host.substr(0, colon);
    const std::string_view port_text = host.substr(colon + 1);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
    if (error != std::errc{} || end != port_text.data() + port_text.size() || value != port ||
        port_text.starts_with('0')) {
        return false;
    }
    return name == "127.0.0.1" || equals_ignoring_case(name, "localhost");
}

bool is_json_content_type(const HttpRequest& request) {
    const auto found = request.find(http::field::content_type);
    if (found == request.end()) return false;
    std::string_view media = to_std(found->value());
    media = media.substr(0, media.find(';'));
    while (!media.empty() && (media.front() == ' ' || media.front() == '\t')) media.remove_prefix(1);
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
    return equals_ignoring_case(media, kJson);
}

std::string app_version() {
    const char* value = std::getenv("APP_VERSION");
    if (value == nullptr || !is_valid_utf8(value)) return std::string(kDefaultVersion);
    return value;
}

double effective_days(const std::optional<double>& days) {
    const double value = days.value_or(14.0);
    if (value < 1.0) return 1.0;
    if (value > 30.0) return 30.0;
    return value;  // NaN stays NaN
}

double effective_min_alt(const std::optional<double>& min_alt) {
    if (!min_alt) return 10.0;
    return std::isnan(*min_alt) || *min_alt < 0.0 ? 0.0 : *min_alt;
}

asio::awaitable<std::vector<Pass>> predict_on_pool(std::shared_ptr<const ElementList> list,
                                                   std::size_t index, Observer observer, double start_jd,
                                                   double days, double min_alt) {
    co_return predict_passes((*list)[index].set, observer, start_jd, days, min_alt);
}

// The page's HTML must be fetched anew after an update; scripts and styles are versioned by it.
void no_cache_html(HttpResponse& response) {
    const auto found = response.find(http::field::content_type);
    if (found != response.end() && to_std(found->value()).find("text/html") != std::string_view::npos) {
        response.set(http::field::cache_control, "no-cache");
    }
}

HttpResponse static_response(const HttpRequest& request, const std::filesystem::path& root,
                             std::string_view path) {
    if (!is_get_or_head(request)) return method_not_allowed(request, "GET, HEAD");
    const auto file = resolve_static_path(root, path);
    if (!file) return respond(request, http::status::not_found);
    auto bytes = read_file_bytes(*file);
    if (!bytes) return respond(request, http::status::not_found);
    HttpResponse response = respond(request, http::status::ok, content_type_for(*file), std::move(*bytes));
    no_cache_html(response);
    return response;
}

std::string version_text(unsigned version) {
    return "HTTP/" + std::to_string(version / 10) + "." + std::to_string(version % 10);
}

unsigned status_of(const RouteOutcome& outcome) {
    if (const auto* response = std::get_if<HttpResponse>(&outcome)) return response->result_int();
    return 200;
}

}  // namespace

Router::Router(AppState state, std::optional<std::filesystem::path> static_dir, uint16_t listening_port)
    : state_(std::move(state)), port_(listening_port) {
    std::error_code ec;
    if (static_dir && std::filesystem::is_directory(*static_dir, ec)) {
        auto canonical = std::filesystem::canonical(*static_dir, ec);
        if (!ec) static_dir_ = std::move(canonical);
    }
}

asio::awaitable<RouteOutcome> Router::handle(HttpRequest request) const {
    const auto started = std::chrono::steady_clock::now();
    const bool debug = log::enabled(log::Level::debug, kRequestLogTarget);
    const std::string_view method = to_std(request.method_string());
    const std::string_view uri = to_std(request.target());
    if (debug) {
        log::event(log::Level::debug, kRequestLogTarget, "started processing request",
                   {{"method", method}, {"uri", uri}, {"version", version_text(request.version())}});
    }

    std::optional<RouteOutcome> outcome;
    try {
        outcome = co_await dispatch(request);
    } catch (const std::exception&) {
        outcome.reset();
    }
    const bool failed = !outcome;
    if (failed) outcome = respond(request, http::status::internal_server_error);

    // A HEAD answer keeps the length of the body it leaves out; the stream's head has none.
    if (auto* response = std::get_if<HttpResponse>(&*outcome)) {
        const auto type = response->find(http::field::content_type);
        const bool streamed = type != response->end() && to_std(type->value()) == "text/event-stream";
        if (!streamed) response->content_length(response->body().size());
        if (request.method() == http::verb::head) response->body().clear();
    }

    const unsigned status = status_of(*outcome);
    const double latency_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (debug) {
        log::event(log::Level::debug, kRequestLogTarget, "finished processing request",
                   {{"method", method},
                    {"uri", uri},
                    {"version", version_text(request.version())},
                    {"status", status},
                    {"latency_ms", latency_ms}});
    }
    if (failed || status >= 500) {
        log::event(log::Level::error, kRequestLogTarget, "response failed",
                   {{"method", method}, {"uri", uri}, {"status", status}, {"latency_ms", latency_ms}});
    }
    co_return std::move(*outcome);
}

asio::awaitable<RouteOutcome> Router::dispatch(const HttpRequest& request) const {
    if (!host_allowed(request, port_)) co_return respond(request, http::status::forbidden);

    const auto [path, query] = split_target(to_std(request.target()));

    const Route* route = nullptr;
    for (const Route& candidate : kRoutes) {
        if (path == candidate.path) {
            route = &candidate;
            break;
        }
    }
    std::string_view name_segment;
    if (!route && path.starts_with(kPassesPrefix)) {
        name_segment = path.substr(kPassesPrefix.size());
        if (!name_segment.empty() && name_segment.find('/') == std::string_view::npos) route = &kPassesRoute;
    }

    if (!route) {
        // The API's own namespace never falls through to the page files.
        if (path == "/api" || path.starts_with("/api/") || !static_dir_) {
            co_return respond(request, http::status::not_found);
        }
        co_return static_response(request, *static_dir_, path);
    }
    if (!allows(*route, request.method())) co_return method_not_allowed(request, route->allow);

    switch (route->handler) {
        case Handler::health:
            co_return respond(request, http::status::ok, kJson, health_document(app_version()));

        case Handler::observer: {
            if (request.method() != http::verb::put) {
                co_return respond(request, http::status::ok, kJson, observer_document(state_.observer->get()));
            }
            if (!is_json_content_type(request)) {
                co_return respond(request, http::status::unsupported_media_type, kPlainText,
                                  "content-type must be application/json");
            }
            if (request.body().size() > kObserverBodyLimit) {
                co_return respond(request, http::status::payload_too_large, kPlainText,
                                  "the observer must be sent in at most 4096 bytes");
            }
            auto update = parse_observer_update(request.body());
            if (!update) co_return respond(request, http::status::bad_request, kPlainText, update.error());
            state_.observer->set(*update);
            co_return respond(request, http::status::ok, kJson, observer_document(*update));
        }

        case Handler::sky: {
            const auto current = state_.sky->current();
            if (!current.snapshot) co_return respond(request, http::status::service_unavailable);
            // The body holds the snapshot itself, so the rendering outlives a newer publish.
            std::shared_ptr<const std::string> text(current.snapshot, &current.snapshot->sorted_json);
            HttpResponse response = respond(request, http::status::ok, kJson);
            response.body() = SharedText(std::move(text));
            co_return response;
        }

        case Handler::sky_stream: {
            if (request.method() == http::verb::head) {
                HttpResponse head = respond(request, http::status::ok, "text/event-stream");
                head.set(http::field::cache_control, "no-cache");
                co_return head;
            }
            co_return StreamRequest{request.version(), request.keep_alive()};
        }

        case Handler::tle_refresh:
            co_return respond(request, http::status::ok, kJson, tle_count_document(state_.tles->size()));

        case Handler::passes:
            co_return co_await get_passes(request, name_segment, query);
    }
    co_return respond(request, http::status::not_found);
}

asio::awaitable<HttpResponse> Router::get_passes(const HttpRequest& request, std::string_view raw_name,
                                                 std::string_view raw_query) const {
    const std::string name = percent_decode(raw_name);
    if (!is_valid_utf8(name)) {
        co_return respond(request, http::status::bad_request, kPlainText, "Invalid URL: Invalid UTF-8 in `name`");
    }
    const auto query = parse_pass_query(raw_query);
    if (!query) {
        co_return respond(request, http::status::bad_request, kPlainText,
                          "Failed to deserialize query string: " + query.error());
    }
    const double days = effective_days(query->days);
    const double min_alt = effective_min_alt(query->min_alt);

    const std::string needle = to_lower_utf8(name);
    const auto list = state_.tles->read();
    std::size_t index = 0;
    while (index < list->size() && to_lower_utf8((*list)[index].name).find(needle) == std::string::npos) ++index;
    if (index == list->size()) {
        co_return respond(request, http::status::not_found, kJson, error_document("'" + name + "' not found"));
    }

    const Observer observer = state_.observer->get();
    const double start_jd = Time::from_epoch(std::chrono::system_clock::now()).jd_utc;
    PassReport report{days, min_alt, observer.name, (*list)[index].name, {}};
    // A month of passes takes a while: keep it off the threads that serve connections.
    if (state_.compute) {
        report.passes = co_await asio::co_spawn(
            state_.compute->get_executor(), predict_on_pool(list, index, observer, start_jd, days, min_alt),
            asio::use_awaitable);
    } else {
        report.passes = predict_passes((*list)[index].set, observer, start_jd, days, min_alt);
    }
    co_return respond(request, http::status::ok, kJson, pass_document(report));
}

Router build_router(AppState state, std::optional<std::filesystem::path> static_dir, uint16_t listening_port) {
    Router router(std::move(state), static_dir, listening_port);
    if (router.serves_static()) log::info("serving frontend", {{"path", static_dir->string()}});
    return router;
}

}  // namespace corvane
