// Look angles and pass prediction for the ISS set of the reference passes.

#include <benchmark/benchmark.h>

#include "backend/runtime/pool_parallel_for.hpp"
#include "corvane/passes.hpp"
#include "corvane/prepared_satellite.hpp"
#include "corvane/sat.hpp"

namespace {

const corvane::ElementSet& iss() {
    static const corvane::ElementSet set =
        corvane::parse_element_set(
            "ISS (ZARYA)", "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991",
            "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482")
            .value();
    return set;
}

constexpr double kStartJd = 2458827.193391204;  // the set's epoch

void BM_PropagateSatellite(benchmark::State& state) {
    const corvane::Observer site = corvane::Observer::atlanta();
    double jd = kStartJd;
    for (auto _ : state) {
        auto r = corvane::propagate_satellite(iss(), site, jd);
        benchmark::DoNotOptimize(r);
        jd += 1.0 / 1440.0;
        if (jd > kStartJd + 30) jd = kStartJd;
    }
}
BENCHMARK(BM_PropagateSatellite);

// The look angles of the snapshot, from a satellite prepared once.
void BM_PreparedLookAngles(benchmark::State& state) {
    const auto prepared = corvane::PreparedSatellite::prepare(iss()).value();
    const corvane::ObserverSite site(corvane::Observer::atlanta());
    double jd = kStartJd;
    for (auto _ : state) {
        auto r = prepared.look_angles(site, jd);
        benchmark::DoNotOptimize(r);
        jd += 1.0 / 1440.0;
        if (jd > kStartJd + 30) jd = kStartJd;
    }
}
BENCHMARK(BM_PreparedLookAngles);

// The search on this thread and one more (as corvane-cli runs it), then on this thread
// alone: wall time shows what a caller waits, process CPU time what it costs in all.
void predict_30_days(benchmark::State& state, double min_alt, const corvane::ParallelFor& parallel) {
    const corvane::Observer site = corvane::Observer::atlanta();
    std::size_t count = 0;
    for (auto _ : state) {
        auto passes = corvane::predict_passes(iss(), site, kStartJd, 30, min_alt, parallel);
        count = passes.size();
        benchmark::DoNotOptimize(passes);
    }
    state.counters["passes"] = static_cast<double>(count);
}

void BM_PredictPasses30Days(benchmark::State& state, double min_alt) {
    boost::asio::thread_pool second_thread(1);
    predict_30_days(state, min_alt, corvane::pool_parallel_for(second_thread, 1));
}
BENCHMARK_CAPTURE(BM_PredictPasses30Days, min0, 0.0)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_PredictPasses30Days, min10, 10.0)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PredictPasses30DaysSequential(benchmark::State& state, double min_alt) {
    predict_30_days(state, min_alt, {});
}
BENCHMARK_CAPTURE(BM_PredictPasses30DaysSequential, min0, 0.0)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_PredictPasses30DaysSequential, min10, 10.0)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
