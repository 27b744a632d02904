// Cost of initialising the propagator and of one propagation, for the ISS element set of
// the visual group (a near-earth orbit) and a 12-hour deep-space orbit for contrast.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "corvane/element_set.hpp"
#include "corvane/sgp4.hpp"

namespace {

using namespace corvane;

// The first three-line group of the visual file is the ISS.
ElementSet iss_elements() {
    std::ifstream in(std::string(CORVANE_TESTDATA_DIR) + "/tle/visual_2022.txt");
    std::string name, line1, line2;
    std::getline(in, name);
    std::getline(in, line1);
    std::getline(in, line2);
    auto parsed = parse_element_set(name, line1, line2);
    if (!parsed) {
        std::cerr << "sgp4_bench: cannot read the ISS element set: " << parsed.error().message << "\n";
        std::exit(1);
    }
    return *parsed;
}

ElementSet molniya_elements() {
    auto parsed = parse_element_set("MOLNIYA 1-36",
                                    "1 09880U 77021A   06176.56157475  .00000421  00000-0  10000-3 0  9814",
                                    "2 09880  64.5968 349.3786 7069051 270.0229  16.3320  2.00813614112380");
    if (!parsed) std::exit(1);
    return *parsed;
}

void BM_Sgp4Init(benchmark::State& state) {
    const ElementSet e = iss_elements();
    for (auto _ : state) benchmark::DoNotOptimize(sgp4::Satellite::init(e, sgp4::wgs84()));
}
BENCHMARK(BM_Sgp4Init);

// Times run through one day in steps of 0.37 minutes, as in the satellite.js comparison.
void propagate_loop(benchmark::State& state, const ElementSet& e) {
    const auto sat = sgp4::Satellite::init(e, sgp4::wgs84());
    if (!sat) {
        state.SkipWithError("init failed");
        return;
    }
    double t = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sat->propagate(t));
        t += 0.37;
        if (t > 1440.0) t -= 1440.0;
    }
}

void BM_Sgp4PropagateIss(benchmark::State& state) { propagate_loop(state, iss_elements()); }
BENCHMARK(BM_Sgp4PropagateIss);

void BM_Sgp4PropagateMolniya(benchmark::State& state) { propagate_loop(state, molniya_elements()); }
BENCHMARK(BM_Sgp4PropagateMolniya);

}  // namespace
