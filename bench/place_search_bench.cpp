// The offline place search over the table the build makes (bin/data/places.tsv beside this
// program): 1,000 random prefixes of real names, of one to eight characters and one or two
// words, as a person types them, without accents and in lower case. The goal is under 5 ms
// for any query, so the slowest query of a round is reported beside the mean.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "backend/places/place_directory.hpp"
#include "backend/places/place_index.hpp"

namespace {

const corvane::PlaceIndex* built_table() {
    static const auto directory = [] {
        const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        return corvane::PlaceDirectory::from_file(bin / "data" / "places.tsv");
    }();
    const auto& index = directory->get();
    return index ? &*index : nullptr;
}

// What people type: the start of a name, sometimes across its first space.
std::vector<std::string> random_prefixes(const corvane::PlaceIndex& index, std::size_t count) {
    const std::vector<std::string> seeds = [&] {
        std::vector<std::string> names;
        for (const char* letter : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                   "n", "o", "p", "r", "s", "t", "u", "v", "w", "y", "z"}) {
            for (const auto& match : index.search(letter, 50)) names.emplace_back(match.name);
        }
        return names;
    }();
    std::mt19937 random(20261216);
    std::vector<std::string> prefixes;
    while (prefixes.size() < count) {
        const std::string& name = seeds[random() % seeds.size()];
        const std::size_t length = 1 + random() % 8;
        // Whole UTF-8 characters only.
        std::size_t end = std::min(length, name.size());
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0u) == 0x80u) ++end;
        prefixes.push_back(name.substr(0, end));
    }
    return prefixes;
}

void BM_PlaceSearch(benchmark::State& state) {
    const corvane::PlaceIndex* index = built_table();
    if (!index) {
        state.SkipWithError("no place table beside the program: run scripts/build");
        return;
    }
    const auto prefixes = random_prefixes(*index, 1000);
    double slowest_ms = 0;
    double total_ms = 0;
    std::string slowest;
    for (auto _ : state) {
        for (const auto& prefix : prefixes) {
            const auto start = std::chrono::steady_clock::now();
            auto matches = index->search(prefix, 10);
            benchmark::DoNotOptimize(matches);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            total_ms += ms;
            if (ms > slowest_ms) {
                slowest_ms = ms;
                slowest = prefix;
            }
        }
    }
    const auto queries = static_cast<double>(state.iterations()) * static_cast<double>(prefixes.size());
    state.counters["mean_us"] = total_ms * 1000 / queries;
    state.counters["slowest_ms"] = slowest_ms;
    state.SetLabel("slowest: \"" + slowest + "\"");
}
BENCHMARK(BM_PlaceSearch)->Unit(benchmark::kMillisecond);

// The widest queries: one letter matches tens of thousands of word starts.
void BM_PlaceSearchOneLetter(benchmark::State& state) {
    const corvane::PlaceIndex* index = built_table();
    if (!index) {
        state.SkipWithError("no place table beside the program: run scripts/build");
        return;
    }
    for (auto _ : state) {
        for (const char* letter : {"a", "b", "c", "k", "m", "s"}) {
            auto matches = index->search(letter, 50);
            benchmark::DoNotOptimize(matches);
        }
    }
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_PlaceSearchOneLetter)->Unit(benchmark::kMicrosecond);

// Reading the table and folding every name, once at the first search.
void BM_PlaceTableLoad(benchmark::State& state) {
    const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (auto _ : state) {
        auto directory = corvane::PlaceDirectory::from_file(bin / "data" / "places.tsv");
        const auto& index = directory->get();
        if (!index) {
            state.SkipWithError(index.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(index->size());
    }
}
BENCHMARK(BM_PlaceTableLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
