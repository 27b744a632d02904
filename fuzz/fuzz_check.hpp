#pragma once
// What a harness expects of every input beyond "no crash": a broken expectation is a finding,
// reported like a crash (libFuzzer saves the input).

#include <cstdio>
#include <cstdlib>

namespace corvane::fuzz {

inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "expectation failed: %s\n", what);
    std::abort();
}

}  // namespace corvane::fuzz
