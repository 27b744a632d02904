#include "backend/http/server.hpp"

#include <chrono>

namespace corvane {

namespace asio = boost::asio;

namespace {

// Running out of descriptors or a connection reset before accept passes; the listener waits
// a moment and goes on rather than ending the whole service.
bool transient_accept_error(const boost::system::error_code& ec) {
    return ec == asio::error::connection_aborted || ec == asio::error::no_descriptors ||
           ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
           ec == boost::system::errc::too_many_files_open_in_system ||
           ec == boost::system::errc::connection_reset || ec == asio::error::interrupted;
}

}  // namespace

asio::awaitable<void> serve_http(asio::ip::tcp::acceptor& acceptor, std::shared_ptr<const Router> router,
                                 std::shared_ptr<SnapshotChannel> channel, SessionSettings settings) {
    auto executor = co_await asio::this_coro::executor;
    asio::steady_timer backoff(executor);
    for (;;) {
        boost::system::error_code ec;
        asio::ip::tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            if (!transient_accept_error(ec)) throw boost::system::system_error(ec);
            backoff.expires_after(std::chrono::milliseconds(100));
            co_await backoff.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        socket.set_option(asio::ip::tcp::no_delay(true), ec);
        // A session awaits one operation at a time, so it needs no strand of its own.
        asio::co_spawn(executor, http_session(std::move(socket), router, channel, settings), asio::detached);
    }
}

}  // namespace corvane
