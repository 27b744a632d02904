#pragma once
// Holding the start of the window until the embedded backend answers its health document.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace corvane::shell {

struct ReadinessPolicy {
    std::uint32_t max_attempts = 50;
    std::chrono::milliseconds pause{100};   // after every failed attempt, the last one included
    // A listener that accepts and never answers would otherwise hold the window forever.
    std::chrono::milliseconds budget{5000};
    std::chrono::milliseconds attempt_timeout{1000};
};

struct ReadinessOutcome {
    bool ready = false;           // a probe answered 2xx
    std::uint32_t attempts = 0;   // probes sent
};

// Called with the time the probe may take at most; true when the backend is ready.
using Probe = std::function<bool(std::chrono::milliseconds timeout)>;
using Sleep = std::function<void(std::chrono::milliseconds)>;
using Clock = std::function<std::chrono::steady_clock::time_point()>;

// Probes until one succeeds, max_attempts have failed, or the budget is spent.
ReadinessOutcome wait_until_ready(const Probe& probe, const Sleep& sleep, const Clock& now,
                                  const ReadinessPolicy& policy = {});

// One GET of url; true for any status from 200 to 299. The body is not kept.
bool probe_health(const std::string& url, std::chrono::milliseconds timeout);

// The real wait against 127.0.0.1:13742; logs "backend did not become ready in 5s" when it gives up.
// A caller that already spent part of the 5 s waiting for the listener passes a smaller budget.
ReadinessOutcome wait_for_backend(const ReadinessPolicy& policy = {});

}  // namespace corvane::shell
