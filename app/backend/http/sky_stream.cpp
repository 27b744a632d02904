#include "backend/http/sky_stream.hpp"

#include <array>
#include <string_view>

#include <boost/beast/core/buffer_traits.hpp>
#include <boost/beast/core/buffers_suffix.hpp>
#include <boost/beast/http.hpp>

namespace corvane {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::string_view kSkyPrefix = "event: sky\ndata: ";
constexpr std::string_view kFrameEnd = "\n\n";
constexpr std::string_view kErrorFrame = "data: err\n\n";
constexpr std::string_view kKeepAliveFrame = ":\n\n";

using Clock = std::chrono::steady_clock;

// Writes every byte. Each piece has its own deadline, so a slow reader that still takes
// something goes on, and one that takes nothing for `stall` ends the stream (the socket is
// closed and the write fails with a timeout).
template <class Buffers>
asio::awaitable<void> write_all(beast::tcp_stream& stream, const Buffers& buffers, Clock::duration stall) {
    beast::buffers_suffix<Buffers> rest(buffers);
    while (beast::buffer_bytes(rest) > 0) {
        stream.expires_after(stall);
        const std::size_t written = co_await stream.async_write_some(rest, asio::use_awaitable);
        rest.consume(written);
    }
    // No deadline while the stream waits for the next snapshot.
    stream.expires_never();
}

asio::awaitable<void> write_text(beast::tcp_stream& stream, std::string_view text, Clock::duration stall) {
    co_await write_all(stream, asio::const_buffer(text.data(), text.size()), stall);
}

// The frame is written straight from the published snapshot's rendering, which every
// stream shares; the snapshot is kept alive by the caller until the write is done.
asio::awaitable<void> write_snapshot(beast::tcp_stream& stream, const PublishedSnapshot& snapshot,
                                     Clock::duration stall) {
    // The compute loop leaves the declared rendering empty when it could not be written.
    if (snapshot.declared_json.empty()) {
        co_await write_text(stream, kErrorFrame, stall);
        co_return;
    }
    const std::array<asio::const_buffer, 3> frame{
        asio::buffer(kSkyPrefix.data(), kSkyPrefix.size()),
        asio::buffer(snapshot.declared_json),
        asio::buffer(kFrameEnd.data(), kFrameEnd.size()),
    };
    co_await write_all(stream, frame, stall);
}

}  // namespace

asio::awaitable<void> sky_stream(beast::tcp_stream& stream, SnapshotChannel& channel, unsigned http_version,
                                 Clock::duration keep_alive, Clock::duration stall) {
    // No length: the body runs until the connection closes.
    http::response<http::empty_body> head{http::status::ok, http_version};
    head.set(http::field::content_type, "text/event-stream");
    head.set(http::field::cache_control, "no-cache");
    head.keep_alive(false);
    http::response_serializer<http::empty_body> serializer{head};
    stream.expires_after(stall);
    co_await http::async_write_header(stream, serializer, asio::use_awaitable);
    stream.expires_never();

    auto value = channel.current();
    uint64_t seen = value.version;
    if (value.snapshot) co_await write_snapshot(stream, *value.snapshot, stall);

    // Each wait starts after the previous write finished, so a reader that stops reading
    // holds this loop back instead of letting frames pile up; it then gets the latest value.
    for (;;) {
        auto next = co_await channel.changed_for(seen, keep_alive);
        if (!next) {
            co_await write_text(stream, kKeepAliveFrame, stall);
            continue;
        }
        seen = next->version;
        if (next->snapshot) co_await write_snapshot(stream, *next->snapshot, stall);
    }
}

}  // namespace corvane
