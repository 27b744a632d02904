#include "backend/elements/refresh_loop.hpp"

#include "backend/runtime/run_blocking.hpp"
#include "logging/log.hpp"

namespace corvane {

namespace asio = boost::asio;

asio::awaitable<void> tle_refresh_loop(std::shared_ptr<ElementStore> store, ElementFetch fetch,
                                       asio::thread_pool& blocking_pool, std::chrono::steady_clock::duration period) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
        auto fetched = co_await run_blocking(blocking_pool, [&] { return fetch(); });
        if (fetched) {
            log::info("TLEs refreshed", {{"count", fetched.value().size()}});
            store->replace(std::move(fetched.value()));
        } else {
            log::error("TLE fetch failed", {{"error", fetched.error()}});
        }
        timer.expires_after(period);
        co_await timer.async_wait(asio::use_awaitable);
    }
}

}  // namespace corvane
