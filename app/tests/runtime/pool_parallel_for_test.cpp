#include "backend/runtime/pool_parallel_for.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A deadlock cannot be undone (the pool's destructor would join the stuck thread): report
// it and stop the whole test program instead of hanging until the runner's timeout.
void wait_or_abort(const std::future<void>& done, const std::string& what) {
    if (done.wait_for(60s) != std::future_status::ready) {
        std::cerr << what << ": the call did not return within a minute (deadlock)\n";
        std::abort();
    }
}

void expect_finishes(std::future<void>& done, const std::string& what) {
    wait_or_abort(done, what);
    done.get();
}

// Counts how often each index ran.
struct Tally {
    explicit Tally(std::size_t n) : runs(n) {}
    std::function<void(std::size_t)> job() {
        return [this](std::size_t k) { runs.at(k).fetch_add(1); };
    }
    bool each_once() const {
        for (const auto& r : runs) {
            if (r.load() != 1) return false;
        }
        return true;
    }
    std::vector<std::atomic<int>> runs;
};

TEST(PoolParallelFor, RunsEveryIndexOnce) {
    for (std::size_t threads : {1, 3}) {
        boost::asio::thread_pool pool(threads);
        for (std::size_t helpers : {0, 1, 4}) {
            const ParallelFor parallel = pool_parallel_for(pool, helpers);
            for (std::size_t n : {0, 1, 2, 5, 1000}) {
                Tally tally(n);
                parallel(n, tally.job());
                EXPECT_TRUE(tally.each_once())
                    << threads << " threads, " << helpers << " helpers, n = " << n;
            }
        }
        pool.join();
    }
}

// A pass search runs on the compute pool and hands its pieces to the same pool.
TEST(PoolParallelFor, FinishesFromTasksThatHoldEveryPoolThread) {
    for (std::size_t threads : {1, 2}) {
        boost::asio::thread_pool pool(threads);
        const ParallelFor parallel = pool_parallel_for(pool, threads);
        std::vector<Tally> tallies;
        for (std::size_t t = 0; t < threads; ++t) tallies.emplace_back(500);
        std::vector<std::promise<void>> started(threads), release(threads), done(threads);
        std::vector<std::future<void>> finished;
        for (std::size_t t = 0; t < threads; ++t) {
            finished.push_back(done[t].get_future());
            boost::asio::post(pool, [&, t, go = release[t].get_future().share()] {
                started[t].set_value();
                // Every task holds its thread before any of them asks for help.
                go.wait();
                try {
                    parallel(500, tallies[t].job());
                    done[t].set_value();
                } catch (...) {
                    done[t].set_exception(std::current_exception());
                }
            });
        }
        for (auto& s : started) s.get_future().wait();
        for (auto& r : release) r.set_value();
        for (std::size_t t = 0; t < threads; ++t) {
            expect_finishes(finished[t], std::to_string(threads) + " threads, task " + std::to_string(t));
            EXPECT_TRUE(tallies[t].each_once()) << threads << " threads, task " << t;
        }
        pool.join();
    }
}

TEST(PoolParallelFor, FinishesWhenThePoolRunsNothing) {
    // The only thread is held until the call has returned.
    boost::asio::thread_pool blocked(1);
    std::promise<void> gate;
    boost::asio::post(blocked, [go = gate.get_future()]() mutable { go.wait(); });
    Tally held(64);
    auto done = std::async(std::launch::async, [&] { pool_parallel_for(blocked, 4)(64, held.job()); });
    expect_finishes(done, "blocked pool");
    EXPECT_TRUE(held.each_once());
    gate.set_value();
    blocked.join();

    // A pool that has been stopped never runs the helpers at all.
    boost::asio::thread_pool stopped(2);
    stopped.stop();
    stopped.join();
    Tally alone(64);
    pool_parallel_for(stopped, 2)(64, alone.job());
    EXPECT_TRUE(alone.each_once());
}

TEST(PoolParallelFor, HelpersRunPiecesAtTheSameTime) {
    boost::asio::thread_pool pool(1);
    std::atomic<int> inside{0};
    std::atomic<bool> met{false};
    // Each piece waits (for a bounded time) until the other one is running too.
    pool_parallel_for(pool, 1)(2, [&](std::size_t) {
        inside.fetch_add(1);
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (inside.load() < 2 && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(1ms);
        }
        if (inside.load() == 2) met = true;
    });
    EXPECT_TRUE(met.load());
    pool.join();
}

TEST(PoolParallelFor, AJobsExceptionReachesTheCallerAfterEveryPieceHasStopped) {
    boost::asio::thread_pool pool(2);
    for (bool from_pool : {false, true}) {
        std::atomic<int> running{0};
        std::atomic<int> after_return{-1};
        auto call = [&] {
            try {
                // The failing piece fails at once, while the others are still busy.
                pool_parallel_for(pool, 2)(200, [&](std::size_t k) {
                    if (k == 7) throw std::runtime_error("piece 7 failed");
                    running.fetch_add(1);
                    std::this_thread::sleep_for(2ms);
                    running.fetch_sub(1);
                });
            } catch (...) {
                after_return = running.load();
                throw;
            }
        };
        std::future<void> done;
        if (from_pool) {
            auto task = std::make_shared<std::packaged_task<void()>>(call);
            done = task->get_future();
            boost::asio::post(pool, [task] { (*task)(); });
        } else {
            done = std::async(std::launch::async, call);
        }
        wait_or_abort(done, from_pool ? "failing job from the pool" : "failing job");
        try {
            done.get();
            ADD_FAILURE() << "no exception, from pool " << from_pool;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "piece 7 failed") << from_pool;
        }
        EXPECT_EQ(after_return.load(), 0) << "a piece still ran after the call returned";
    }
    pool.join();
}

}  // namespace
}  // namespace corvane
