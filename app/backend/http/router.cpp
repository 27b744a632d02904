#include "backend/http/router.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "backend/api/elements_route.hpp"
#include "backend/api/health_route.hpp"
#include "backend/api/observer_route.hpp"
#include "backend/api/passes_route.hpp"
#include "backend/api/sky_route.hpp"
#include "backend/api/tle_refresh_route.hpp"
#include "backend/files/read_file.hpp"
#include "backend/http/request_target.hpp"
#include "backend/http/static_files.hpp"
#include "backend/runtime/pool_parallel_for.hpp"
#include "backend/runtime/run_blocking.hpp"
#include "backend/text/case.hpp"
#include "corvane/passes.hpp"
#include "corvane/time.hpp"
#include "logging/log.hpp"

namespace corvane {
namespace http = boost::beast::http;
namespace asio = boost::asio;

namespace {

constexpr std::string_view kPassesPrefix = "/api/v1/passes/";

enum class Handler { health, observer, sky, sky_stream, tle_refresh, passes, elements, elements_refresh };

constexpr http::verb kRead[] = {http::verb::get, http::verb::head};
constexpr http::verb kReadAndPut[] = {http::verb::get, http::verb::head, http::verb::put};
constexpr http::verb kPost[] = {http::verb::post};

struct Route {
    std::string_view path;
    Handler handler;
    std::span<const http::verb> methods;  // in the order the Allow header lists them
};

// In table order; the pass route is matched by its prefix below.
constexpr Route kRoutes[] = {
    {"/api/v1/health", Handler::health, kRead},
    {"/api/v1/observer", Handler::observer, kReadAndPut},
    {"/api/v1/sky", Handler::sky, kRead},
    {"/api/v1/sky/stream", Handler::sky_stream, kRead},
    {"/api/v1/sky/celestials", Handler::sky, kRead},
    {"/api/v1/sky/satellites", Handler::sky, kRead},
    {"/api/v1/tle/refresh", Handler::tle_refresh, kPost},
    {"/api/v1/elements", Handler::elements, kRead},
    {"/api/v1/elements/refresh", Handler::elements_refresh, kPost},
};
constexpr Route kPassesRoute{kPassesPrefix, Handler::passes, kRead};
// The page files answer reads only.
constexpr std::span<const http::verb> kStaticMethods = kRead;

std::string_view to_std(boost::beast::string_view text) { return {text.data(), text.size()}; }
boost::beast::string_view to_beast(std::string_view text) { return {text.data(), text.size()}; }

bool allows(std::span<const http::verb> methods, http::verb method) {
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

// "GET, HEAD, PUT"
std::string allow_text(std::span<const http::verb> methods) {
    std::string text;
    for (const http::verb method : methods) {
        if (!text.empty()) text += ", ";
        text += to_std(http::to_string(method));
    }
    return text;
}

HttpResponse respond(const HttpRequest& request, http::status status, std::string_view content_type = {},
                     SharedText body = {}) {
    HttpResponse response{status, request.version()};
    if (!content_type.empty()) response.set(http::field::content_type, to_beast(content_type));
    response.body() = std::move(body);
    response.keep_alive(request.keep_alive());
    return response;
}

HttpResponse respond(const HttpRequest& request, ApiResponse answer) {
    return respond(request, answer.status, answer.content_type, std::move(answer.body));
}

HttpResponse method_not_allowed(const HttpRequest& request, std::span<const http::verb> methods) {
    HttpResponse response = respond(request, http::status::method_not_allowed);
    response.set(http::field::allow, allow_text(methods));
    return response;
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
    return name == "127.0.0.1" || equals_ignoring_ascii_case(name, "localhost");
}

std::optional<std::string_view> header_value(const HttpRequest& request, http::field field) {
    const auto found = request.find(field);
    if (found == request.end()) return std::nullopt;
    return to_std(found->value());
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
    if (!allows(kStaticMethods, request.method())) return method_not_allowed(request, kStaticMethods);
    const auto file = resolve_static_path(root, path);
    if (!file) return respond(request, http::status::not_found);
    auto bytes = read_whole_file(*file);
    if (!bytes) return respond(request, http::status::not_found);
    HttpResponse response =
        respond(request, http::status::ok, content_type_for(*file), std::move(bytes).value());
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

Router::Router(RouterParts parts, std::optional<std::filesystem::path> static_dir, uint16_t listening_port)
    : parts_(std::move(parts)), port_(listening_port) {
    std::error_code ec;
    if (static_dir && std::filesystem::is_directory(*static_dir, ec)) {
        auto canonical = std::filesystem::canonical(*static_dir, ec);
        if (!ec) static_dir_ = std::move(canonical);
    }
}

asio::awaitable<RouteOutcome> Router::handle(HttpRequest request) const {
    const auto started = std::chrono::steady_clock::now();
    const bool debug = log::enabled(log::Level::debug, kHttpLogTarget);
    const std::string_view method = to_std(request.method_string());
    const std::string_view uri = to_std(request.target());
    if (debug) {
        log::event(log::Level::debug, kHttpLogTarget, "started processing request",
                   {{"method", method}, {"uri", uri}, {"version", version_text(request.version())}});
    }

    std::optional<RouteOutcome> outcome;
    std::string failure;
    try {
        outcome = co_await dispatch(request);
    } catch (const std::exception& error) {
        failure = error.what();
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
        log::event(log::Level::debug, kHttpLogTarget, "finished processing request",
                   {{"method", method},
                    {"uri", uri},
                    {"version", version_text(request.version())},
                    {"status", status},
                    {"latency_ms", latency_ms}});
    }
    if (failed) {
        log::event(log::Level::error, kHttpLogTarget, "response failed",
                   {{"method", method}, {"uri", uri}, {"status", status}, {"latency_ms", latency_ms},
                    {"error", failure}});
    } else if (status >= 500) {
        log::event(log::Level::error, kHttpLogTarget, "response failed",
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
    if (!allows(route->methods, request.method())) co_return method_not_allowed(request, route->methods);

    switch (route->handler) {
        case Handler::health:
            co_return respond(request, get_health(reported_version()));

        case Handler::observer:
            if (request.method() == http::verb::put) {
                co_return respond(request, put_observer(*parts_.observer,
                                                        header_value(request, http::field::content_type),
                                                        request.body()));
            }
            co_return respond(request, get_observer(*parts_.observer));

        case Handler::sky:
            co_return respond(request, get_sky(*parts_.sky));

        case Handler::sky_stream: {
            if (request.method() == http::verb::head) {
                HttpResponse head = respond(request, http::status::ok, "text/event-stream");
                head.set(http::field::cache_control, "no-cache");
                co_return head;
            }
            co_return StreamRequest{request.version(), request.keep_alive()};
        }

        case Handler::tle_refresh:
            co_return respond(request, refresh_tle(*parts_.tles));

        case Handler::passes:
            co_return co_await get_passes(request, name_segment, query);

        case Handler::elements:
        case Handler::elements_refresh:
            if (!parts_.elements) co_return respond(request, http::status::service_unavailable);
            // The document lists every set; with a large catalogue it takes a while to write.
            co_return co_await run_blocking(*parts_.compute, [&] {
                return respond(request, route->handler == Handler::elements ? get_elements(*parts_.elements)
                                                                            : refresh_elements(*parts_.elements));
            });
    }
    co_return respond(request, http::status::not_found);
}

namespace {

// Helpers one search may post: one per other core; the calling thread works too.
std::size_t search_helpers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? cores - 1 : 1;
}

}  // namespace

asio::awaitable<HttpResponse> Router::get_passes(const HttpRequest& request, std::string_view raw_name,
                                                 std::string_view raw_query) const {
    auto prepared = prepare_passes(raw_name, raw_query, *parts_.tles, *parts_.observer);
    if (auto* refusal = std::get_if<ApiResponse>(&prepared)) co_return respond(request, std::move(*refusal));
    const PassSearch& search = std::get<PassSearch>(prepared);

    const double start_jd = Time::from_epoch(std::chrono::system_clock::now()).jd_utc;
    // A month of passes takes a while: keep it off the threads that serve connections.
    // The search's scan is shared out over the same pool, so requests add no threads.
    const ParallelFor parallel = pool_parallel_for(*parts_.compute, search_helpers());
    std::vector<Pass> passes = co_await run_blocking(*parts_.compute, [&] {
        return predict_passes(search.satellite().set, search.observer, start_jd, search.days,
                              search.min_peak_alt_deg, parallel);
    });
    co_return respond(request, passes_answer(search, std::move(passes)));
}

Router build_router(RouterParts parts, std::optional<std::filesystem::path> static_dir, uint16_t listening_port) {
    Router router(std::move(parts), static_dir, listening_port);
    if (router.serves_static()) log::info("serving frontend", {{"path", static_dir->string()}});
    return router;
}

}  // namespace corvane
