#include "shell/readiness.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "logging/log.hpp"
#include "shell/app_config.hpp"

namespace corvane::shell {

ReadinessOutcome wait_until_ready(const Probe& probe, const Sleep& sleep, const Clock& now,
                                  const ReadinessPolicy& policy) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    ReadinessOutcome outcome;
    const auto deadline = now() + policy.budget;
    while (true) {
        ++outcome.attempts;
        // An attempt never runs past the budget, but always gets a moment to connect.
        auto left = duration_cast<milliseconds>(deadline - now());
        auto timeout = std::clamp(left, policy.pause, policy.attempt_timeout);
        if (probe(timeout)) {
            outcome.ready = true;
            return outcome;
        }
        sleep(policy.pause);
        if (outcome.attempts >= policy.max_attempts || now() >= deadline) return outcome;
    }
}

namespace {

std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) { return size * count; }

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

bool probe_health(const std::string& url, std::chrono::milliseconds timeout) {
    // A fresh client per attempt: no connection is reused between probes.
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return false;
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard_body);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The backend is on loopback; a proxy from the environment must not see the probe.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    if (curl_easy_perform(h) != CURLE_OK) return false;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status <= 299;
}

ReadinessOutcome wait_for_backend(const ReadinessPolicy& policy) {
    const std::string url(kHealthUrl);
    ReadinessOutcome outcome = wait_until_ready(
        [&](std::chrono::milliseconds timeout) { return probe_health(url, timeout); },
        [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
        [] { return std::chrono::steady_clock::now(); }, policy);
    if (!outcome.ready) log::warn("backend did not become ready in 5s");
    return outcome;
}

}  // namespace corvane::shell
