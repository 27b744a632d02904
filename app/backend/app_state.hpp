#pragma once
// The shared backend state handed, by copy, to every request handler and background task.
// Copies are cheap: every member is a shared reference.

#include <memory>
#include <vector>

#include "backend/asio.hpp"
#include "backend/element_store.hpp"
#include "backend/observer_cell.hpp"
#include "backend/snapshot_channel.hpp"
#include "backend/star.hpp"

namespace corvane {

struct AppState {
    std::shared_ptr<ObserverCell> observer;           // the site; an update replaces it
    std::shared_ptr<const std::vector<Star>> stars;   // catalogue, immutable after start-up
    std::shared_ptr<ElementStore> tles;               // element sets, swapped whole by the refresh
    std::shared_ptr<SnapshotChannel> sky;             // latest snapshot, one publisher, many readers
    std::shared_ptr<boost::asio::thread_pool> compute;  // CPU-heavy work, off the connection threads
};

}  // namespace corvane
