// The live stream over a real connection: head, first frame, keep-alive, slow readers.

#include "service_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace corvane::testing {
namespace {

// These tests read the stream as raw bytes, because its answer carries no length and does not end
// by itself. A test sends the request by hand, reads until a known text has arrived and cuts what
// came after the head into frames. With quiet options the compute loop stays silent for an hour
// and the test publishes its own snapshots or events through state.sky; elsewhere the loop
// supplies them. The client keeps all it has received, so a later read also returns the earlier
// frames unless the test clears them.
std::string stream_request(const TestBackend& backend) {
    return "GET /api/v1/sky/stream HTTP/1.1\r\nHost: " + backend.host() + "\r\n\r\n";
}

// Takes ordered_json because it keeps the order of the text; plain json would sort the keys and
// hide a wrong order.
std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// The number tells the snapshots apart and the padding sets their size. The padding goes in
// unescaped, so it must not contain quotes or backslashes.
std::shared_ptr<const PublishedSnapshot> marked_snapshot(int seq, const std::string& padding) {
    auto snapshot = std::make_shared<PublishedSnapshot>();
    snapshot->declared_json = "{\"seq\":" + std::to_string(seq) + ",\"pad\":\"" + padding + "\"}";
    snapshot->sorted_json = snapshot->declared_json;
    return snapshot;
}

// Skips the 6 characters of "seq": with its quotes and lets std::stoi stop at the comma, so
// {"seq":12,"pad":"a"} gives 12. Frames without a number, such as the keep-alive comment, give -1.
int seq_of(const std::string& frame) {
    const auto at = frame.find("\"seq\":");
    return at == std::string::npos ? -1 : std::stoi(frame.substr(at + 6));
}

TEST(ServiceStream, FirstFrameIsTheCurrentSnapshotInDeclaredOrder) {
    BackendOptions options;
    options.compute_period = std::chrono::hours(1);  // only the first tick happens during the test
    TestBackend backend(options);
    // Waiting before the connection is made ensures that there is a current snapshot for the first
    // frame to carry.
    backend.wait_for_snapshots(1);

    HttpClient client(backend.port);
    client.write_raw(stream_request(backend));
    const std::string raw = client.read_until("}\n\n");
    const auto head = raw.substr(0, raw.find("\r\n\r\n"));
    EXPECT_NE(head.find("HTTP/1.1 200 OK"), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Type: text/event-stream"), std::string::npos) << head;
    EXPECT_NE(head.find("Cache-Control: no-cache"), std::string::npos) << head;
    EXPECT_EQ(head.find("Content-Length"), std::string::npos) << head;

    const auto frames = split_frames(after_head(raw));
    ASSERT_EQ(frames.size(), 1u) << raw;
    // The next computation is an hour away, so current() is still the snapshot that was sent.
    const std::string expected = "event: sky\ndata: " + backend.state.sky->current().snapshot->declared_json + "\n\n";
    EXPECT_EQ(frames[0], expected);

    // 17 is the length of "event: sky\ndata: ", 11 characters with the line break plus 6.
    const auto sky = nlohmann::ordered_json::parse(frames[0].substr(17));
    EXPECT_EQ(keys_of(sky), (std::vector<std::string>{"observer", "timestamp_utc", "celestials", "stars",
                                                      "satellites", "tle_count"}));
    EXPECT_EQ(keys_of(sky["observer"]),
              (std::vector<std::string>{"name", "latitude_deg", "longitude_deg", "elevation_m"}));
    ASSERT_EQ(sky["stars"].size(), 1u);  // Polaris only: the other fixture star never rises
    EXPECT_EQ(keys_of(sky["stars"][0]),
              (std::vector<std::string>{"hip", "name", "mag", "altitude_deg", "azimuth_deg"}));
}

TEST(ServiceStream, KeepAliveUntilTheFirstSnapshotThenSkyEvents) {
    BackendOptions options = quiet_options();
    options.server.session.stream_keep_alive = std::chrono::milliseconds(200);
    TestBackend backend(options);

    HttpClient client(backend.port);
    client.write_raw(stream_request(backend));
    auto raw = client.read_until(":\n\n");
    EXPECT_EQ(std::string(after_head(raw)), ":\n\n");

    backend.state.sky->publish(marked_snapshot(1, "a"));
    // The number may arrive before the rest of its frame, so a second read waits for the closing
    // brace and empty line. The keep-alive comment has no brace and cannot satisfy it.
    raw = client.read_until("\"seq\":1");
    raw = client.read_until("}\n\n");
    auto frames = split_frames(after_head(raw));
    // More than one keep-alive comment may come before the snapshot, so the count is a lower bound
    // and the last frame is the one compared.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.back(), "event: sky\ndata: {\"seq\":1,\"pad\":\"a\"}\n\n");

    // Silence after a frame brings the comment again; no id or retry fields ever.
    client.received().clear();
    // The older comments were cleared, so this can match only a comment that came after the sky
    // frame.
    EXPECT_EQ(client.read_until(":\n\n"), ":\n\n");
}

TEST(ServiceStream, RenderingFailureSendsTheErrorFrame) {
    TestBackend backend(quiet_options());
    HttpClient client(backend.port);
    client.write_raw(stream_request(backend));
    client.read_until("\r\n\r\n");
    backend.state.sky->publish(std::make_shared<PublishedSnapshot>());  // no declared rendering
    backend.state.sky->publish(marked_snapshot(2, "b"));
    const auto raw = client.read_until("\"seq\":2");
    const auto frames = split_frames(after_head(raw));
    ASSERT_FALSE(frames.empty());
    // The err frame may have been skipped as stale; if it came, it came first and bare.
    if (frames.size() == 2) {
        EXPECT_EQ(frames[0], "data: err\n\n");
    }
    // Whether or not the error frame was sent, the stream stays open and delivers the next good
    // snapshot.
    EXPECT_EQ(seq_of(frames.back()), 2);
}

// A client that has the head may rely on every event published from then on: the stream
// marks its start before it answers, not after.
TEST(ServiceStream, AnEventPublishedOnceTheHeadIsReadIsDelivered) {
    TestBackend backend(quiet_options());
    // A stream that marked its start too late would lose the event only now and then, so twenty
    // connections are tried, each with its own number in the data.
    for (int i = 0; i < 20; ++i) {
        HttpClient client(backend.port);
        client.write_raw(stream_request(backend));
        client.read_until("\r\n\r\n");
        const std::string data = "{\"n\":" + std::to_string(i) + "}";
        backend.state.sky->publish_event("alert", data);
        const std::string expected = "event: alert\ndata: " + data + "\n\n";
        EXPECT_NE(client.read_until(expected, std::chrono::seconds(5)).find(expected), std::string::npos)
            << "connection " << i;
    }
}

TEST(ServiceStream, SlowReaderGetsTheLatestSnapshotNotABacklog) {
    TestBackend backend(quiet_options());
    // A small receive buffer of 16 KiB lets the server's writes stall soon once the client stops
    // reading.
    HttpClient client(backend.port, 16 * 1024);
    client.write_raw(stream_request(backend));
    client.read_until("\r\n\r\n");

    // Far more than the socket buffers hold, published while the client reads nothing.
    const std::string padding(512 * 1024, 'x');
    // Sixty snapshots of 512 KiB make about 30 MiB.
    constexpr int kPublished = 60;
    for (int seq = 1; seq <= kPublished; ++seq) {
        backend.state.sky->publish(marked_snapshot(seq, padding));
        std::this_thread::sleep_for(2ms);
    }
    backend.state.sky->publish(marked_snapshot(1000, "last"));

    const auto raw = client.read_until("\"seq\":1000", 30s);
    const auto frames = split_frames(after_head(raw));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(seq_of(frames.back()), 1000);
    // Some frames get into the socket buffers before the writes stall, so the limit is loose, yet
    // far below the 61 published.
    EXPECT_LT(frames.size(), 20u) << "frames queued up for a reader that was not reading";
    // Gaps between the numbers are allowed; repeats and steps back are not.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_LT(seq_of(frames[i - 1]), seq_of(frames[i]));
}

TEST(ServiceStream, ObserverUpdateReachesTheNextSnapshots) {
    BackendOptions options;
    options.compute_period = std::chrono::milliseconds(100);
    TestBackend backend(options);
    backend.wait_for_snapshots(1);

    HttpClient stream(backend.port);
    stream.write_raw(stream_request(backend));
    // Takes in a frame with the old observer first, so the change has to reach a stream that is
    // already running.
    stream.read_until("}\n\n");

    HttpClient api(backend.port);
    const auto reply = api.request(http::verb::put, "/api/v1/observer",
                                   R"({"name":"  Cape Town ","latitude_deg":-33.92,"longitude_deg":18.42,"elevation_m":25})",
                                   "application/json");
    ASSERT_EQ(reply.result_int(), 200) << reply.body();
    EXPECT_EQ(reply.body(), R"({"name":"Cape Town","latitude_deg":-33.92,"longitude_deg":18.42,"elevation_m":25.0})");

    const auto raw = stream.read_until("\"name\":\"Cape Town\"");
    stream.read_until("}\n\n");
    const auto frames = split_frames(after_head(stream.received()));
    ASSERT_FALSE(frames.empty()) << raw;
    const auto sky = nlohmann::json::parse(frames.back().substr(17));
    EXPECT_EQ(sky["observer"]["name"], "Cape Town");
    // From the southern hemisphere Polaris is down and the south polar star is up.
    ASSERT_EQ(sky["stars"].size(), 1u);
    // This fixture star has declination -89, so at latitude -33.92 it never sinks below about 32.9
    // degrees, while Polaris stays under the horizon.
    EXPECT_EQ(sky["stars"][0]["hip"], 1);
    EXPECT_EQ(api.get("/api/v1/observer").body(), reply.body());
}

TEST(ServiceStream, ServerKeepsServingAfterStreamClientsLeave) {
    BackendOptions options;
    options.compute_period = std::chrono::milliseconds(50);
    TestBackend backend(options);
    // Each client goes out of scope at the end of its turn and closes its socket while the stream
    // is still open.
    for (int i = 0; i < 20; ++i) {
        HttpClient client(backend.port);
        client.write_raw(stream_request(backend));
        client.read_until("\r\n\r\n");
    }
    std::this_thread::sleep_for(200ms);  // the next frames find the connections closed
    HttpClient api(backend.port);
    EXPECT_EQ(api.get("/api/v1/health").result_int(), 200);
}

}  // namespace
}  // namespace corvane::testing
