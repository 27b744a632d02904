#include "backend/http/session.hpp"

#include <exception>
#include <utility>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "backend/text/case.hpp"
#include "logging/log.hpp"

namespace corvane {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

HttpResponse bare_response(http::status status, unsigned version) {
    HttpResponse response{status, version};
    response.keep_alive(false);
    response.content_length(0);
    return response;
}

}  // namespace

asio::awaitable<void> http_session(asio::ip::tcp::socket socket, std::shared_ptr<const Router> router,
                                   std::shared_ptr<SnapshotChannel> channel, SessionSettings settings) {
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    try {
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.body_limit(settings.body_limit);

            beast::error_code ec;
            co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            const auto expect = parser.get()[http::field::expect];
            if (!ec && equals_ignoring_ascii_case({expect.data(), expect.size()}, "100-continue")) {
                // Clients that ask first (curl does for larger bodies) get the go-ahead.
                http::response<http::empty_body> go_ahead{http::status::continue_, parser.get().version()};
                co_await http::async_write(stream, go_ahead, asio::use_awaitable);
            }
            if (!ec && !parser.is_done()) {
                co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            }
            if (ec == http::error::end_of_stream) break;
            if (ec == http::error::body_limit) {
                auto response = bare_response(http::status::payload_too_large, 11);
                co_await http::async_write(stream, response, asio::use_awaitable);
                break;
            }
            if (ec && ec.category() == http::make_error_code(http::error::end_of_stream).category()) {
                // Not an HTTP request we can read: say so once and close.
                auto response = bare_response(http::status::bad_request, 11);
                co_await http::async_write(stream, response, asio::use_awaitable);
                break;
            }
            if (ec) break;

            HttpRequest request = parser.release();
            const bool keep_alive = request.keep_alive();
            const unsigned version = request.version();
            RouteOutcome outcome = co_await router->handle(std::move(request));

            if (const auto* stream_request = std::get_if<StreamRequest>(&outcome)) {
                co_await sky_stream(stream, *channel, stream_request->version, settings.stream_keep_alive);
                break;
            }
            auto& response = std::get<HttpResponse>(outcome);
            response.version(version);
            response.keep_alive(keep_alive);
            if (response.find(http::field::content_length) == response.end() && !response.chunked()) {
                response.prepare_payload();
            }
            co_await http::async_write(stream, response, asio::use_awaitable);
            if (!keep_alive) break;
        }
    } catch (const std::exception& error) {
        // The client went away mid-write; there is nobody left to tell but the log.
        log::event(log::Level::debug, kHttpLogTarget, "connection dropped", {{"error", error.what()}});
    }
    beast::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

}  // namespace corvane
