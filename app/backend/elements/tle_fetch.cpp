#include "backend/elements/tle_fetch.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "corvane/tle_text.hpp"

namespace corvane {

namespace {

void init_curl_once() {
    // curl_global_init is not thread-safe; the first fetch does it, once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t append_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Called by libcurl about once a second, also while nothing arrives; non-zero aborts.
int abort_when_cancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

std::string env_or(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

}  // namespace

std::string TleSource::url() const {
    return "https://" + host + "/NORAD/elements/gp.php?GROUP=visual&FORMAT=tle";
}

TleSource TleSource::from_environment() {
    TleSource source;
    source.host = env_or("CORVANE_TLE_HOST", source.host);
    source.ca_file = env_or("CORVANE_TLE_CA_FILE", "");
    return source;
}

Result<ElementList, std::string> fetch_tles(const TleSource& source) {
    init_curl_once();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return fail(std::string("HTTP client could not be created"));

    const std::string url = source.url();
    std::string body;
    char detail[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(source.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(source.total_timeout.count()));
    // CAINFO names the extra file; the system's certificate directory stays trusted.
    if (!source.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, source.ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    if (source.cancel) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, abort_when_cancelled);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, source.cancel.get());
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        std::string error = "request to " + url + " failed: " + curl_easy_strerror(code);
        if (detail[0] != '\0') error += std::string(" (") + detail + ")";
        return fail(std::move(error));
    }

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return fail("HTTP status " + std::to_string(status) + " from " + url);

    ElementList sets = parse_element_text(body);
    if (sets.empty()) return fail("no element sets in the answer from " + url);
    return sets;
}

}  // namespace corvane
