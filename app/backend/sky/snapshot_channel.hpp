#pragma once
// A single-value broadcast channel for sky snapshots: it holds the latest snapshot (or none),
// a version that grows with every publish, and wakes every waiting subscriber on publish.
// A slow subscriber only ever sees the latest value, never a backlog.
// Beside the snapshots it carries a few named events (an alert, say): unlike snapshots none
// of these is skipped, unless a subscriber falls more than kKeptEvents behind.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/runtime/asio.hpp"
#include "backend/sky/sky_state.hpp"

namespace corvane {

// One published snapshot with its renderings made once and shared by every reader.
struct PublishedSnapshot {
    SkyState state;
    std::string declared_json;  // stream rendering
    std::string sorted_json;    // API rendering
};

// A named event of the live stream other than a snapshot.
struct StreamEvent {
    uint64_t sequence;  // 1 for the first event published, then one more for each
    std::string name;   // the stream's event name, e.g. "alert"
    std::string data;   // one line of text (JSON)
};

class SnapshotChannel {
public:
    static constexpr std::size_t kKeptEvents = 32;

    struct Value {
        std::shared_ptr<const PublishedSnapshot> snapshot;  // null before the first publish
        uint64_t version = 0;          // grows with every snapshot and every event
        uint64_t snapshot_version = 0;  // grows with every snapshot only
        uint64_t last_event = 0;       // sequence of the latest event; 0: none yet
    };

    SnapshotChannel();
    // The executor is not needed: waiters wait on their own executors.
    explicit SnapshotChannel(boost::asio::any_io_executor executor);

    Value current() const;
    void publish(std::shared_ptr<const PublishedSnapshot> snapshot);
    // Adds an event and wakes the subscribers; the snapshot stays as it is.
    void publish_event(std::string name, std::string data);
    // The kept events published after `sequence`, oldest first.
    std::vector<std::shared_ptr<const StreamEvent>> events_after(uint64_t sequence) const;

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
