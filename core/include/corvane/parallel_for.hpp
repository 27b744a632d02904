#pragma once
// How a long computation may spread its independent pieces over threads. The library starts
// no threads of its own: a caller that has some to spare passes a parallel-for.

#include <cstddef>
#include <functional>

namespace corvane {

// Runs job(k) for every k below n, in any order, possibly several at once on other threads,
// and returns when all of them have finished; an exception from a job reaches the caller.
// An empty one means one after the other on the calling thread.
using ParallelFor =
    std::function<void(std::size_t n, const std::function<void(std::size_t)>& job)>;

}  // namespace corvane
