#pragma once
// The element refresh: downloads the element sets at once and then every period, forever.

#include "backend/runtime/asio.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "backend/elements/element_store.hpp"
#include "corvane/result.hpp"

namespace corvane {

inline constexpr std::chrono::seconds kElementRefreshPeriod{21600};

// One download of the element sets; a failure carries the error text for the log.
using ElementFetch = std::function<Result<ElementList, std::string>()>;

// The element service named by the environment (CORVANE_TLE_HOST, CORVANE_TLE_CA_FILE).
// A download in progress gives up soon after `cancel` is set.
ElementFetch element_service_fetch(std::shared_ptr<const std::atomic<bool>> cancel = {});

// Logs "TLEs refreshed" (count) and swaps the store, or logs "TLE fetch failed" (error) and
// keeps it; then waits the period, counted from the end of the attempt. The download runs
// on the blocking pool so the connection threads never wait for it.
boost::asio::awaitable<void> tle_refresh_loop(std::shared_ptr<ElementStore> store, ElementFetch fetch,
                                              boost::asio::thread_pool& blocking_pool,
                                              std::chrono::steady_clock::duration period = kElementRefreshPeriod);

}  // namespace corvane
