#pragma once
// The server's open connections and live streams: held to their caps, and each one (with the
// listener) closable from any thread, so that a stop closes them all in order.

#include "backend/runtime/asio.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <boost/beast/core/tcp_stream.hpp>

namespace corvane {

inline constexpr std::size_t kMaxStreams = 256;

struct ConnectionLimits {
    std::size_t max_connections = 0;  // 0: derived from the descriptor limit
    std::size_t max_streams = kMaxStreams;
};

// Connections the descriptor limit leaves room for once the files, the element download and
// the window have theirs (a headroom of an eighth, at least 192), and never above 4096.
std::size_t connection_cap_for(std::uint64_t descriptor_limit);
// The same for this process's soft RLIMIT_NOFILE.
std::size_t default_connection_cap();

class ConnectionTable : public std::enable_shared_from_this<ConnectionTable> {
public:
    // Holds one place until destroyed. Move-only.
    class Ticket {
    public:
        Ticket(Ticket&& other) noexcept : table_(std::move(other.table_)), stream_(other.stream_) {}
        Ticket& operator=(Ticket&&) = delete;
        ~Ticket();

    private:
        friend class ConnectionTable;
        Ticket(std::shared_ptr<ConnectionTable> table, bool stream) : table_(std::move(table)), stream_(stream) {}
        std::shared_ptr<ConnectionTable> table_;
        bool stream_ = false;
    };

    // Keeps a connection closable by stop() while it exists. It must be destroyed on the
    // connection's own executor (a strand) and before the stream it watches.
    class Watch {
    public:
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch();

    private:
        friend class ConnectionTable;
        Watch(std::shared_ptr<ConnectionTable> table, std::uint64_t id) : table_(std::move(table)), id_(id) {}
        std::shared_ptr<ConnectionTable> table_;
        std::uint64_t id_;
    };

    static std::shared_ptr<ConnectionTable> create(ConnectionLimits limits);

    std::size_t max_connections() const { return max_connections_; }
    std::size_t max_streams() const { return max_streams_; }
    std::size_t open_connections() const { return connections_.load(); }
    std::size_t open_streams() const { return streams_.load(); }
    bool stopping() const { return stopping_.load(); }

    // A place for a new connection, or nothing when the cap is reached ("connection limit
    // reached" is logged the first time) or the server is stopping.
    std::optional<Ticket> admit_connection();
    // A place for a live stream, or nothing at the cap ("stream limit reached", once).
    std::optional<Ticket> admit_stream();

    // The stream is closed (on its executor) when the server stops.
    [[nodiscard]] std::unique_ptr<Watch> watch(boost::beast::tcp_stream& stream);
    // The listener is closed on `executor` (the strand that accepts on it) when the server
    // stops; false when it already has.
    bool watch_listener(boost::asio::ip::tcp::acceptor& acceptor, boost::asio::any_io_executor executor);
    void forget_listener();

    // Refuses new connections, then closes the listener and every watched connection, each
    // on its own executor; waits until those closes have run, for at most `wait`. Their
    // sessions then end as their pending operations fail. Call it from outside the server's
    // threads. Idempotent.
    void stop(std::chrono::milliseconds wait);

private:
    ConnectionTable(std::size_t max_connections, std::size_t max_streams)
        : max_connections_(max_connections), max_streams_(max_streams) {}

    void release(bool stream);

    const std::size_t max_connections_;
    const std::size_t max_streams_;
    std::atomic<std::size_t> connections_{0};
    std::atomic<std::size_t> streams_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> connection_cap_logged_{false};
    std::atomic<bool> stream_cap_logged_{false};

    std::mutex mutex_;  // guards what follows
    std::uint64_t next_id_ = 1;
    std::unordered_map<std::uint64_t, boost::beast::tcp_stream*> watched_;
    boost::asio::ip::tcp::acceptor* listener_ = nullptr;
    boost::asio::any_io_executor listener_executor_;
};

}  // namespace corvane
