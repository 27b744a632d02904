// Cost of one star transform and of one Sun/Moon/planet position.
#include <benchmark/benchmark.h>

#include "corvane/astro.hpp"
#include "corvane/coord.hpp"

namespace {

using namespace corvane;

void BM_EquatorialToAltaz(benchmark::State& state) {
    const Observer site = Observer::atlanta();
    double jd = 2461000.5, ra = 10.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(equatorial_to_altaz(site, ra, 23.5, jd));
        ra += 0.37;  // vary the input so nothing folds away
        if (ra > 360) ra -= 360;
    }
}
BENCHMARK(BM_EquatorialToAltaz);

void BM_BodyAltaz(benchmark::State& state) {
    const Body body = static_cast<Body>(state.range(0));
    state.SetLabel(std::string(body_name(body)));
    const Observer site = Observer::atlanta();
    double jd = 2461000.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(body_altaz(body, site, jd));
        jd += 0.001;
    }
}
BENCHMARK(BM_BodyAltaz)->DenseRange(0, 6);

}  // namespace
