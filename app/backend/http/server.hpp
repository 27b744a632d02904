#pragma once
// The listener: accepts connections on a listening socket and starts one session per connection.

#include "backend/runtime/asio.hpp"

#include <memory>

#include "backend/http/router.hpp"
#include "backend/http/session.hpp"
#include "backend/sky/snapshot_channel.hpp"

namespace corvane {

// Serves until accepting fails for good; that error is thrown (the caller's "serve" failure).
boost::asio::awaitable<void> serve_http(boost::asio::ip::tcp::acceptor& acceptor,
                                        std::shared_ptr<const Router> router,
                                        std::shared_ptr<SnapshotChannel> channel, SessionSettings settings);

}  // namespace corvane
