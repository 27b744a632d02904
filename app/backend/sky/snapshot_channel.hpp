#pragma once
// A single-value broadcast channel for sky snapshots: it holds the latest snapshot (or none),
// a version that grows with every publish, and wakes every waiting subscriber on publish.
// A slow subscriber only ever sees the latest value, never a backlog.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/runtime/asio.hpp"
#include "backend/sky/sky_state.hpp"

namespace corvane {

// One published snapshot with its renderings made once and shared by every reader.
struct PublishedSnapshot {
    SkyState state;
    std::string declared_json;  // stream rendering
    std::string sorted_json;    // API rendering
};

class SnapshotChannel {
public:
    struct Value {
        std::shared_ptr<const PublishedSnapshot> snapshot;  // null before the first publish
        uint64_t version = 0;
    };

    SnapshotChannel();
    // The executor is not needed: waiters wait on their own executors.
    explicit SnapshotChannel(boost::asio::any_io_executor executor);

    Value current() const;
    void publish(std::shared_ptr<const PublishedSnapshot> snapshot);

    // Completes once the version differs from seen_version; returns the current value.
    boost::asio::awaitable<Value> changed(uint64_t seen_version);
    // As changed(), but gives up after timeout and then returns nothing.
    boost::asio::awaitable<std::optional<Value>> changed_for(uint64_t seen_version,
                                                             std::chrono::steady_clock::duration timeout);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace corvane
