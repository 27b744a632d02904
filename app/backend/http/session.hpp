#pragma once
// One HTTP connection: reads requests, lets the router answer them, writes the answers,
// and hands the connection to the live stream when a request asks for it. Every read and
// write has a deadline, so no client holds a connection open by being slow or silent.

#include "backend/runtime/asio.hpp"

#include <chrono>
#include <cstddef>
#include <memory>

#include "backend/http/connection_table.hpp"
#include "backend/http/router.hpp"
#include "backend/http/sky_stream.hpp"
#include "backend/sky/snapshot_channel.hpp"

namespace corvane {

struct SessionSettings {
    std::size_t body_limit = 64 * 1024;  // larger request bodies get 413
    // A request's head must arrive within this, counted from the connection's start or,
    // on a kept-alive connection, from the head's first byte.
    std::chrono::steady_clock::duration head_timeout = std::chrono::seconds(10);
    // The body, counted from the end of the head.
    std::chrono::steady_clock::duration body_timeout = std::chrono::seconds(30);
    // A kept-alive connection may wait this long for its next request.
    std::chrono::steady_clock::duration idle_timeout = std::chrono::seconds(60);
    // A response, or one write of the stream, that makes no progress for this long ends the connection.
    std::chrono::steady_clock::duration write_timeout = std::chrono::seconds(60);
    std::chrono::steady_clock::duration stream_keep_alive = kStreamKeepAlive;
};

// Runs until the client closes the connection, a deadline passes, a response ends it or the
// server stops; never throws. The socket's executor must be a strand of its own; the ticket
// holds the connection's place in the table until the session ends.
boost::asio::awaitable<void> http_session(boost::asio::ip::tcp::socket socket,
                                          std::shared_ptr<const Router> router,
                                          std::shared_ptr<SnapshotChannel> channel, SessionSettings settings,
                                          std::shared_ptr<ConnectionTable> table,
                                          [[maybe_unused]] ConnectionTable::Ticket ticket);

}  // namespace corvane
