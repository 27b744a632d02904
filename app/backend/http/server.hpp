#pragma once
// The listener: accepts connections on a listening socket and starts one session per
// connection, within the table's cap; beyond it a connection is answered 503 and closed at once.

#include "backend/runtime/asio.hpp"

#include <memory>

#include "backend/http/connection_table.hpp"
#include "backend/http/router.hpp"
#include "backend/http/session.hpp"
#include "backend/sky/snapshot_channel.hpp"

namespace corvane {

// What a server holds its clients to. Tests shorten the deadlines and lower the caps.
struct ServerSettings {
    SessionSettings session;
    ConnectionLimits limits;
};

// Serves until the table stops (then returns) or accepting fails for good (that error is
// thrown: the caller's "serve" failure). Run it on a strand of its own: the table closes the
// listener there. Each connection's session runs on a strand of the acceptor's executor.
boost::asio::awaitable<void> serve_http(boost::asio::ip::tcp::acceptor& acceptor,
                                        std::shared_ptr<const Router> router,
                                        std::shared_ptr<SnapshotChannel> channel, SessionSettings settings,
                                        std::shared_ptr<ConnectionTable> table);

}  // namespace corvane
