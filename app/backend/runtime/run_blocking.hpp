#pragma once
// Runs a blocking or CPU-heavy call on a pool and resumes the awaiting task on its own executor.

#include "backend/runtime/asio.hpp"

#include <optional>
#include <type_traits>

namespace corvane {

template <class F>
boost::asio::awaitable<std::invoke_result_t<F&>> run_blocking(boost::asio::thread_pool& pool, F work) {
    using R = std::invoke_result_t<F&>;
    // Wrapped in optional: the pool's result need not be default-constructible.
    std::optional<R> result = co_await boost::asio::co_spawn(
        pool.get_executor(), [&]() -> boost::asio::awaitable<std::optional<R>> { co_return work(); },
        boost::asio::use_awaitable);
    co_return std::move(*result);
}

}  // namespace corvane
