#pragma once
// One HTTP connection: reads requests, lets the router answer them, writes the answers,
// and hands the connection to the live stream when a request asks for it.

#include "backend/runtime/asio.hpp"

#include <chrono>
#include <cstddef>
#include <memory>

#include "backend/http/router.hpp"
#include "backend/http/sky_stream.hpp"
#include "backend/sky/snapshot_channel.hpp"

namespace corvane {

struct SessionSettings {
    std::size_t body_limit = 64 * 1024;  // larger request bodies get 413
    std::chrono::steady_clock::duration stream_keep_alive = kStreamKeepAlive;
};

// Runs until the client closes the connection or a response ends it; never throws.
boost::asio::awaitable<void> http_session(boost::asio::ip::tcp::socket socket,
                                          std::shared_ptr<const Router> router,
                                          std::shared_ptr<SnapshotChannel> channel, SessionSettings settings);

}  // namespace corvane
