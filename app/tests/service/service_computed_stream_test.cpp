// Streams with query values over a real connection: the per-connection clock, the options,
// and the cap on such streams.

#include "service_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/sky/sky_json.hpp"
#include "backend/sky/timestamp.hpp"

namespace corvane::testing {
namespace {

std::string stream_request(const TestBackend& backend, const std::string& query) {
    return "GET /api/v1/sky/stream?" + query + " HTTP/1.1\r\nHost: " + backend.host() + "\r\n\r\n";
}

// The "sky" events of a raw stream answer, each as its JSON.
std::vector<nlohmann::ordered_json> sky_events(const std::string& raw) {
    std::vector<nlohmann::ordered_json> events;
    for (const std::string& frame : split_frames(after_head(raw))) {
        if (!frame.starts_with("event: sky\ndata: ")) continue;
        events.push_back(nlohmann::ordered_json::parse(frame.substr(17, frame.size() - 19)));
    }
    return events;
}

// Reads until `count` sky events have arrived (or the time is up).
std::vector<nlohmann::ordered_json> read_events(HttpClient& client, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (sky_events(client.received()).size() < count && std::chrono::steady_clock::now() < deadline) {
        // What arrives within a moment: the text looked for never comes.
        client.read_until("\x01", 100ms);
    }
    return sky_events(client.received());
}

int64_t unix_ns(const std::string& stamp) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               sky_instant_from_rfc3339(stamp).value().time_since_epoch())
        .count();
}

TEST(ServiceComputedStream, FramesAdvanceByRateTimesThePeriod) {
    BackendOptions options;
    options.compute_period = 200ms;
    TestBackend backend(options);

    struct Case {
        const char* query;
        int64_t step_ns;  // rate times the 200 ms period
    };
    for (const Case& c : {Case{"at=2026-12-20T21:14:00Z&rate=600", 120'000'000'000},
                          {"at=2026-12-20T21:14:00Z&rate=-3600&stars=0", -720'000'000'000},
                          {"at=2026-12-20T21:14:00Z&rate=0&precise=1", 0}}) {
        HttpClient client(backend.port);
        client.write_raw(stream_request(backend, c.query));
        const auto events = read_events(client, 4);
        ASSERT_GE(events.size(), 4u) << c.query << ": " << client.received();
        const int64_t start = unix_ns("2026-12-20T21:14:00Z");
        EXPECT_EQ(events[0]["timestamp_utc"], "2026-12-20T21:14:00+00:00") << c.query;
        // A frame for every tick, or for a later one when the reader fell behind: always a
        // whole number of steps on, in order.
        int64_t previous = -1;
        for (const auto& event : events) {
            const int64_t offset = unix_ns(event["timestamp_utc"].get<std::string>()) - start;
            if (c.step_ns == 0) {
                EXPECT_EQ(offset, 0) << c.query;
                continue;
            }
            EXPECT_EQ(offset % c.step_ns, 0) << c.query << " " << event["timestamp_utc"];
            const int64_t steps = offset / c.step_ns;
            EXPECT_GT(steps, previous) << c.query;
            previous = steps;
        }
        // Most frames are one step apart on a machine that keeps up.
        EXPECT_LE(previous, 3 * static_cast<int64_t>(events.size())) << c.query;
        for (const auto& event : events) {
            EXPECT_EQ(event["stars"].empty(), std::string(c.query).find("stars=0") != std::string::npos) << c.query;
        }
    }
}

TEST(ServiceComputedStream, FrameIsTheSnapshotOfTheInstantInDeclaredOrder) {
    BackendOptions options;
    options.compute_period = std::chrono::hours(1);
    TestBackend backend(options);
    HttpClient client(backend.port);
    client.write_raw(stream_request(backend, "at=2026-12-20T21:14:00.5Z&precise=1"));
    const std::string raw = client.read_until("}\n\n");
    const auto head = raw.substr(0, raw.find("\r\n\r\n"));
    EXPECT_NE(head.find("HTTP/1.1 200 OK"), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Type: text/event-stream"), std::string::npos) << head;

    const auto instant = sky_instant_from_rfc3339("2026-12-20T21:14:00.5Z").value();
    const auto catalog = backend.state.stars->current();
    const SkyState sky = compute_sky(Observer::atlanta(), catalog->stars(), {}, SkyClock::fixed(instant), {true, true})
                             .value();
    const auto frames = split_frames(after_head(raw));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], "event: sky\ndata: " + sky_json(sky, KeyOrder::declared) + "\n\n");
}

TEST(ServiceComputedStream, KeepAliveBetweenFarApartTicks) {
    BackendOptions options;
    options.compute_period = std::chrono::hours(1);
    options.server.session.stream_keep_alive = 200ms;
    TestBackend backend(options);
    HttpClient client(backend.port);
    client.write_raw(stream_request(backend, "stars=0"));
    client.read_until("}\n\n");
    client.received().clear();
    EXPECT_EQ(client.read_until(":\n\n"), ":\n\n");
}

TEST(ServiceComputedStream, CarriesTheLiveStreamsAlertsFromTheConnectionOn) {
    BackendOptions options;
    options.compute_period = 200ms;
    TestBackend backend(options);
    const auto channel = backend.state.sky;
    channel->publish_event("alert", R"({"before":"the connection"})");
    HttpClient client(backend.port);
    client.write_raw(stream_request(backend, "stars=0&precise=1"));
    client.read_until("}\n\n");
    channel->publish_event("alert", R"({"kind":"before"})");
    EXPECT_NE(client.read_until("event: alert\ndata: {\"kind\":\"before\"}\n\n", 5s).find("event: alert"), std::string::npos);
    EXPECT_EQ(client.received().find("the connection"), std::string::npos);
}

TEST(ServiceComputedStream, FewerComputedStreamsThanLiveOnes) {
    BackendOptions options;
    options.compute_period = std::chrono::hours(1);
    options.server.limits.max_computed_streams = 1;
    TestBackend backend(options);
    HttpClient first(backend.port);
    first.write_raw(stream_request(backend, "stars=0"));
    first.read_until("}\n\n");

    HttpClient second(backend.port);
    second.write_raw(stream_request(backend, "precise=1"));
    const std::string refused = second.read_until("\r\n\r\n");
    EXPECT_NE(refused.find("HTTP/1.1 503"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos) << refused;

    // The shared live stream is still open to all.
    HttpClient live(backend.port);
    live.write_raw("GET /api/v1/sky/stream HTTP/1.1\r\nHost: " + backend.host() + "\r\n\r\n");
    EXPECT_NE(live.read_until("\r\n\r\n").find("HTTP/1.1 200 OK"), std::string::npos);
    EXPECT_EQ(backend.backend->connections().open_computed_streams(), 1u);
}

}  // namespace
}  // namespace corvane::testing
