#pragma once
// Download of the "visual" element sets from the element service over HTTPS.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "backend/elements/element_store.hpp"
#include "corvane/result.hpp"

namespace corvane {

struct TleSource {
    std::string host = "celestrak.org";  // host name, optionally with ":port"
    std::string ca_file;                 // extra trusted certificates; empty: system store only
    std::chrono::milliseconds connect_timeout{30'000};
    std::chrono::milliseconds total_timeout{120'000};
    // Once this is set, a download in progress gives up within about a second (a stop).
    std::shared_ptr<const std::atomic<bool>> cancel;

    // https://<host>/NORAD/elements/gp.php?GROUP=visual&FORMAT=tle
    std::string url() const;

    // Defaults, with CORVANE_TLE_HOST and CORVANE_TLE_CA_FILE when set to non-empty text.
    static TleSource from_environment();
};

// GET the source; the body is grouped into sets by parse_element_text. A transport
// failure, a status outside 200-299 ("HTTP status 404") and an answer without a single
// readable set are errors, so a bad answer never empties the store. Logs nothing.
Result<ElementList, std::string> fetch_tles(const TleSource& source);

}  // namespace corvane
