#pragma once
// A parallel-for over a Boost.Asio thread pool that may be called from a task running on
// that same pool.

// Boost 1.74's Asio headers use std::exchange without including <utility>.
#include <utility>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "corvane/parallel_for.hpp"

namespace corvane {
namespace detail {

// The pieces of one call. Helpers share it, since a helper may only get a thread after the
// call has returned; it then finds nothing left to claim and never touches the job.
class PoolPieces {
public:
    PoolPieces(std::size_t n, const std::function<void(std::size_t)>& job) : n_(n), job_(&job) {}

    // Claims and runs pieces until none is left unclaimed.
    void work() {
        for (std::size_t k; (k = next_.fetch_add(1, std::memory_order_relaxed)) < n_;) {
            // The job is still alive: the caller waits for this piece before it returns.
            // After a failure the remaining pieces are only counted off.
            if (!failed_.load(std::memory_order_relaxed)) {
                try {
                    (*job_)(k);
                } catch (...) {
                    record(std::current_exception());
                }
            }
            if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == n_) finished_.notify_all();
        }
    }

    // Waits for the pieces others have claimed, then rethrows the first failure.
    void wait() {
        for (std::size_t seen; (seen = finished_.load(std::memory_order_acquire)) < n_;) {
            finished_.wait(seen, std::memory_order_acquire);
        }
        if (error_) std::rethrow_exception(error_);
    }

private:
    void record(std::exception_ptr error) {
        const std::lock_guard lock(error_mutex_);
        if (!error_) error_ = std::move(error);
        failed_.store(true, std::memory_order_relaxed);
    }

    const std::size_t n_;
    const std::function<void(std::size_t)>* const job_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> finished_{0};
    std::atomic<bool> failed_{false};
    std::mutex error_mutex_;
    std::exception_ptr error_;
};

}  // namespace detail

// Each call runs pieces on the calling thread and posts up to `helpers` tasks to `pool` that
// claim further pieces. The caller never waits for a pool thread to come free: it claims
// pieces until none is left and then waits only for pieces already begun elsewhere. So a
// task on the pool may call it when every pool thread is busy, or on a pool of one thread.
// The pool must outlive the returned function.
inline ParallelFor pool_parallel_for(boost::asio::thread_pool& pool, std::size_t helpers) {
    return [&pool, helpers](std::size_t n, const std::function<void(std::size_t)>& job) {
        if (n == 0) return;
        const auto pieces = std::make_shared<detail::PoolPieces>(n, job);
        try {
            for (std::size_t h = std::min(helpers, n - 1); h > 0; --h) {
                boost::asio::post(pool, [pieces] { pieces->work(); });
            }
        } catch (...) {
            // Fewer helpers than asked for: the caller does their share.
        }
        pieces->work();
        pieces->wait();
    };
}

}  // namespace corvane
