#include "backend/http/connection_table.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <condition_variable>
#include <vector>

#include "backend/http/log_target.hpp"
#include "logging/log.hpp"

namespace corvane {

namespace asio = boost::asio;
namespace beast = boost::beast;

std::size_t connection_cap_for(std::uint64_t descriptor_limit) {
    const std::uint64_t headroom = std::max<std::uint64_t>(192, descriptor_limit / 8);
    const std::uint64_t room = descriptor_limit > headroom ? descriptor_limit - headroom : 0;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(room, 16, 4096));
}

std::size_t default_connection_cap() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return connection_cap_for(1024);
    return connection_cap_for(limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : limit.rlim_cur);
}

std::shared_ptr<ConnectionTable> ConnectionTable::create(ConnectionLimits limits) {
    const std::size_t connections = limits.max_connections ? limits.max_connections : default_connection_cap();
    return std::shared_ptr<ConnectionTable>(new ConnectionTable(connections, limits.max_streams));
}

ConnectionTable::Ticket::~Ticket() {
    if (table_) table_->release(stream_);
}

ConnectionTable::Watch::~Watch() {
    std::lock_guard lock(table_->mutex_);
    table_->watched_.erase(id_);
}

std::optional<ConnectionTable::Ticket> ConnectionTable::admit_connection() {
    if (stopping_.load()) return std::nullopt;
    if (connections_.fetch_add(1) >= max_connections_) {
        connections_.fetch_sub(1);
        if (!connection_cap_logged_.exchange(true)) {
            log::event(log::Level::warn, kHttpLogTarget, "connection limit reached",
                       {{"limit", max_connections_}});
        }
        return std::nullopt;
    }
    return Ticket(shared_from_this(), false);
}

std::optional<ConnectionTable::Ticket> ConnectionTable::admit_stream() {
    if (streams_.fetch_add(1) >= max_streams_) {
        streams_.fetch_sub(1);
        if (!stream_cap_logged_.exchange(true)) {
            log::event(log::Level::warn, kHttpLogTarget, "stream limit reached", {{"limit", max_streams_}});
        }
        return std::nullopt;
    }
    return Ticket(shared_from_this(), true);
}

void ConnectionTable::release(bool stream) {
    if (stream) {
        streams_.fetch_sub(1);
    } else {
        connections_.fetch_sub(1);
    }
}

std::unique_ptr<ConnectionTable::Watch> ConnectionTable::watch(beast::tcp_stream& stream) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = next_id_++;
    // Admitted just before the stop: the caller runs on the stream's executor, so close it here.
    if (stopping_.load()) {
        stream.close();
    } else {
        watched_.emplace(id, &stream);
    }
    return std::unique_ptr<Watch>(new Watch(shared_from_this(), id));
}

bool ConnectionTable::watch_listener(asio::ip::tcp::acceptor& acceptor, asio::any_io_executor executor) {
    std::lock_guard lock(mutex_);
    if (stopping_.load()) return false;
    listener_ = &acceptor;
    listener_executor_ = std::move(executor);
    return true;
}

void ConnectionTable::forget_listener() {
    std::lock_guard lock(mutex_);
    listener_ = nullptr;
    listener_executor_ = {};
}

void ConnectionTable::stop(std::chrono::milliseconds wait) {
    struct Pending {
        std::mutex mutex;
        std::condition_variable done;
        std::size_t left = 0;

        void finish_one() {
            std::lock_guard lock(mutex);
            if (--left == 0) done.notify_all();
        }
    };
    const auto pending = std::make_shared<Pending>();
    const auto self = shared_from_this();

    // Each close runs on the executor of what it closes, which serialises it with that
    // connection's own work; it finds the connection still listed or gone.
    std::vector<std::pair<std::uint64_t, asio::any_io_executor>> connections;
    std::optional<asio::any_io_executor> listener;
    {
        std::lock_guard lock(mutex_);
        if (stopping_.exchange(true)) return;
        if (listener_) listener = listener_executor_;
        for (const auto& [id, stream] : watched_) connections.emplace_back(id, stream->get_executor());
    }
    pending->left = connections.size() + (listener ? 1 : 0);
    if (pending->left == 0) return;

    if (listener) {
        asio::post(*listener, [self, pending] {
            {
                std::lock_guard lock(self->mutex_);
                boost::system::error_code ignored;
                if (self->listener_) self->listener_->close(ignored);
            }
            pending->finish_one();
        });
    }
    for (const auto& [id, executor] : connections) {
        asio::post(executor, [self, pending, id = id] {
            {
                std::lock_guard lock(self->mutex_);
                if (const auto found = self->watched_.find(id); found != self->watched_.end()) {
                    boost::system::error_code ignored;
                    found->second->socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
                    found->second->close();
                }
            }
            pending->finish_one();
        });
    }
    std::unique_lock lock(pending->mutex);
    pending->done.wait_for(lock, wait, [&] { return pending->left == 0; });
}

}  // namespace corvane
