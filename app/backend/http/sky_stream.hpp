#pragma once
// The live sky stream: server-sent events carrying each new snapshot on one connection.

#include "backend/runtime/asio.hpp"

#include <chrono>

#include <boost/beast/core/tcp_stream.hpp>

#include "backend/sky/snapshot_channel.hpp"

namespace corvane {

inline constexpr std::chrono::seconds kStreamKeepAlive{15};

inline constexpr std::chrono::seconds kStreamWriteStall{60};

// Writes the response head at once, then the current snapshot (if any) and every newer one,
// and ":" comments after keep_alive without a frame. A slow reader is only ever handed the
// latest snapshot; a reader that takes nothing for `stall` ends the stream. Returns (or
// throws the write error) when the client has gone away.
boost::asio::awaitable<void> sky_stream(boost::beast::tcp_stream& stream, SnapshotChannel& channel,
                                        unsigned http_version,
                                        std::chrono::steady_clock::duration keep_alive = kStreamKeepAlive,
                                        std::chrono::steady_clock::duration stall = kStreamWriteStall);

}  // namespace corvane
