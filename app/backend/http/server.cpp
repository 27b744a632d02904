#include "backend/http/server.hpp"

#include <sys/socket.h>

#include <chrono>
#include <string_view>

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

constexpr std::string_view kBusyAnswer =
    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// Tells the client at once, without waiting on it: a fresh socket's send buffer takes these
// few bytes, and if it does not, the close alone says the same.
void refuse(asio::ip::tcp::socket& socket) {
    [[maybe_unused]] const ssize_t sent =
        ::send(socket.native_handle(), kBusyAnswer.data(), kBusyAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    boost::system::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    socket.close(ignored);
}

}  // namespace

asio::awaitable<void> serve_http(asio::ip::tcp::acceptor& acceptor, std::shared_ptr<const Router> router,
                                 std::shared_ptr<SnapshotChannel> channel, SessionSettings settings,
                                 std::shared_ptr<ConnectionTable> table) {
    // A stop closes the listener on this strand, between two of its accepts.
    if (!table->watch_listener(acceptor, co_await asio::this_coro::executor)) co_return;
    struct Forget {
        ConnectionTable& table;
        ~Forget() { table.forget_listener(); }
    } forget{*table};

    asio::steady_timer backoff(acceptor.get_executor());
    for (;;) {
        boost::system::error_code ec;
        // Each connection gets a strand of its own: its session and a stop's close take turns on it.
        const asio::any_io_executor strand = asio::make_strand(acceptor.get_executor());
        asio::ip::tcp::socket socket =
            co_await acceptor.async_accept(strand, asio::redirect_error(asio::use_awaitable, ec));
        if (table->stopping() || ec == asio::error::operation_aborted) co_return;
        if (ec) {
            if (!transient_accept_error(ec)) throw boost::system::system_error(ec);
            backoff.expires_after(std::chrono::milliseconds(100));
            co_await backoff.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        auto ticket = table->admit_connection();
        if (!ticket) {
            refuse(socket);
            continue;
        }
        socket.set_option(asio::ip::tcp::no_delay(true), ec);
        asio::co_spawn(strand, http_session(std::move(socket), router, channel, settings, table, std::move(*ticket)),
                       asio::detached);
    }
}

}  // namespace corvane
