#include "backend/http/session.hpp"

#include <exception>
#include <utility>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "backend/http/request_head.hpp"
#include "backend/text/case.hpp"
#include "logging/log.hpp"

namespace corvane {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

namespace {

// The first read of a request takes what has arrived, up to this much.
constexpr std::size_t kFirstReadBytes = 4096;

HttpResponse bare_response(http::status status, unsigned version) {
    HttpResponse response{status, version};
    response.keep_alive(false);
    response.content_length(0);
    return response;
}

bool bodiless(http::status status) {
    return status == http::status::not_modified || status == http::status::no_content ||
           http::to_status_class(status) == http::status_class::informational;
}

template <class Message>
asio::awaitable<void> write_message(beast::tcp_stream& stream, Message& message, Clock::duration timeout) {
    stream.expires_after(timeout);
    co_await http::async_write(stream, message, asio::use_awaitable);
}

}  // namespace

asio::awaitable<void> http_session(asio::ip::tcp::socket socket, std::shared_ptr<const Router> router,
                                   std::shared_ptr<SnapshotChannel> channel, SessionSettings settings,
                                   std::shared_ptr<ConnectionTable> table, [[maybe_unused]] ConnectionTable::Ticket ticket) {
    const auto started = Clock::now();
    beast::tcp_stream stream(std::move(socket));
    // Declared after the stream, so that it leaves the table before the stream goes.
    const auto watch = table->watch(stream);
    beast::flat_buffer buffer;
    bool first = true;
    try {
        for (;;) {
            beast::error_code ec;
            // Wait for the next request. The first must be whole within the head deadline of
            // the connection's start; a kept-alive connection may idle longer before it.
            if (buffer.size() == 0) {
                stream.expires_at(first ? started + settings.head_timeout : Clock::now() + settings.idle_timeout);
                const std::size_t n = co_await stream.async_read_some(buffer.prepare(kFirstReadBytes),
                                                                      asio::redirect_error(asio::use_awaitable, ec));
                if (ec) break;  // gone, silent too long, or the server stops: nobody to answer
                buffer.commit(n);
            }
            if (!first) stream.expires_after(settings.head_timeout);
            first = false;

            http::request_parser<http::string_body> parser;
            parser.body_limit(settings.body_limit);
            co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            if (!ec && !body_framing_acceptable(parser.get())) {
                // Where this body ends is unknown: read nothing more from this connection.
                auto response = bare_response(http::status::bad_request, 11);
                co_await write_message(stream, response, settings.write_timeout);
                break;
            }
            const auto expect = parser.get()[http::field::expect];
            if (!ec && !parser.is_done()) {
                if (equals_ignoring_ascii_case({expect.data(), expect.size()}, "100-continue")) {
                    // Clients that ask first (curl does for larger bodies) get the go-ahead.
                    http::response<http::empty_body> go_ahead{http::status::continue_, parser.get().version()};
                    co_await write_message(stream, go_ahead, settings.write_timeout);
                }
                stream.expires_after(settings.body_timeout);
                co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            }
            if (ec == http::error::end_of_stream || ec == beast::error::timeout) break;
            if (ec == http::error::body_limit) {
                auto response = bare_response(http::status::payload_too_large, 11);
                co_await write_message(stream, response, settings.write_timeout);
                break;
            }
            if (ec && ec.category() == http::make_error_code(http::error::end_of_stream).category()) {
                // Not an HTTP request we can read: say so once and close.
                auto response = bare_response(http::status::bad_request, 11);
                co_await write_message(stream, response, settings.write_timeout);
                break;
            }
            if (ec) break;
            // Nothing is read while the answer is prepared.
            stream.expires_never();

            HttpRequest request = parser.release();
            const bool keep_alive = request.keep_alive();
            const unsigned version = request.version();
            RouteOutcome outcome = co_await router->handle(std::move(request));

            if (const auto* stream_request = std::get_if<StreamRequest>(&outcome)) {
                if (auto place = table->admit_stream()) {
                    co_await sky_stream(stream, *channel, stream_request->version, settings.stream_keep_alive,
                                        settings.write_timeout);
                    break;
                }
                // As many streams as we keep are open: try again shortly.
                auto response = bare_response(http::status::service_unavailable, version);
                response.set(http::field::retry_after, "1");
                response.keep_alive(keep_alive);
                co_await write_message(stream, response, settings.write_timeout);
                if (!keep_alive) break;
                continue;
            }
            auto& response = std::get<HttpResponse>(outcome);
            response.version(version);
            response.keep_alive(keep_alive);
            if (response.find(http::field::content_length) == response.end() && !response.chunked() &&
                !bodiless(response.result())) {
                response.prepare_payload();
            }
            co_await write_message(stream, response, settings.write_timeout);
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
