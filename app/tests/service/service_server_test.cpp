// corvane-server as a program: start, address, stop signals, a taken port; and the element
// download through the local HTTPS stand-in of the element service.

#include "service_process.hpp"
#include "service_test_support.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>

#include <gtest/gtest.h>

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

fs::path test_dir(const std::string& name) {
    return fs::temp_directory_path() / ("corvane-" + name + "-" + std::to_string(::getpid()));
}

fs::path server_binary() { return fs::read_symlink("/proc/self/exe").parent_path() / "corvane-server"; }

std::optional<uint16_t> announced_port(const std::string& out) {
    std::smatch match;
    if (!std::regex_search(out, match, std::regex("http://127\\.0\\.0\\.1:([0-9]+)/"))) return std::nullopt;
    return static_cast<uint16_t>(std::stoi(match[1]));
}

class ServerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(server_binary())) GTEST_SKIP() << "corvane-server is not built";
        // Keep the program off the network: nothing listens on port 1.
        ::setenv("CORVANE_TLE_HOST", "127.0.0.1:1", 1);
    }
};

TEST_F(ServerProgram, ServesAndExitsCleanlyOnStopSignals) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        ChildProcess server({server_binary().string(), "--port", "0"}, test_dir("server"));
        ASSERT_TRUE(server.started());
        const auto out = server.wait_for_output("in a browser", std::chrono::seconds(10));
        const auto port = announced_port(out);
        ASSERT_TRUE(port) << out << server.err();
        EXPECT_NE(out.find("embedded backend listening"), std::string::npos) << out;

        HttpClient client(*port);
        EXPECT_EQ(client.get("/api/v1/health").result_int(), 200);

        server.signal(sig);
        EXPECT_EQ(server.wait_exit(std::chrono::seconds(10)), 0);
        // An orderly stop, not the watchdog's forced exit.
        EXPECT_NE(server.out().find("embedded backend stopped"), std::string::npos) << server.out();
        EXPECT_EQ(server.out().find("did not stop in time"), std::string::npos) << server.out();
    }
}

TEST_F(ServerProgram, AStopSignalCountsFromTheFirstMoment) {
    // However early it comes, while starting or just after, it ends the program in order.
    for (const auto delay : {std::chrono::milliseconds(0), std::chrono::milliseconds(5), std::chrono::milliseconds(30)}) {
        SCOPED_TRACE(delay.count());
        ChildProcess server({server_binary().string(), "--port", "0"}, test_dir("server-early"));
        ASSERT_TRUE(server.started());
        std::this_thread::sleep_for(delay);
        server.signal(SIGTERM);
        const auto status = server.wait_exit(std::chrono::seconds(10));
        // Before the signal is blocked the default action ends it (128 + 15); after, a clean 0.
        ASSERT_TRUE(status == 0 || status == 128 + SIGTERM) << (status ? *status : -1);
        EXPECT_EQ(server.out().find("did not stop in time"), std::string::npos) << server.out();
    }
}

TEST_F(ServerProgram, ACatalogueThatIsNoRegularFileCannotHoldTheStart) {
    const fs::path dir = test_dir("server-fifo");
    fs::create_directories(dir);
    const fs::path fifo = dir / "catalog.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& catalog : {fifo, fs::path("/dev/zero")}) {
        SCOPED_TRACE(catalog.string());
        ::setenv("CORVANE_STAR_CATALOG", catalog.c_str(), 1);
        ChildProcess server({server_binary().string(), "--port", "0"}, dir / "out");
        ::unsetenv("CORVANE_STAR_CATALOG");
        ASSERT_TRUE(server.started());
        const auto out = server.wait_for_output("in a browser", std::chrono::seconds(10));
        EXPECT_NE(out.find("star catalog skipped"), std::string::npos) << out;
        EXPECT_NE(out.find("not a regular file"), std::string::npos) << out;
        ASSERT_TRUE(announced_port(out)) << out << server.err();
        server.signal(SIGTERM);
        EXPECT_EQ(server.wait_exit(std::chrono::seconds(10)), 0);
    }
    fs::remove_all(dir);
}

TEST_F(ServerProgram, TakenPortExitsWithStatusOne) {
    asio::io_context io;
    asio::ip::tcp::acceptor taken(io, {asio::ip::make_address("127.0.0.1"), 0});
    const auto port = std::to_string(taken.local_endpoint().port());
    ChildProcess server({server_binary().string(), "--port", port}, test_dir("server-taken"));
    ASSERT_TRUE(server.started());
    EXPECT_EQ(server.wait_exit(std::chrono::seconds(10)), 1);
    EXPECT_NE(server.err().find("bind: "), std::string::npos) << server.err();
    // Only a socket that really listens is announced.
    EXPECT_EQ(server.out().find("embedded backend listening"), std::string::npos) << server.out();
}

TEST_F(ServerProgram, UnknownArgumentsAreRefused) {
    ChildProcess server({server_binary().string(), "--frobnicate"}, test_dir("server-args"));
    ASSERT_TRUE(server.started());
    EXPECT_EQ(server.wait_exit(std::chrono::seconds(10)), 2);
}

TEST(ServiceElements, DownloadFillsTheStoreThroughTheElementService) {
    const fs::path dir = test_dir("elements");
    const fs::path script = fs::path(CORVANE_SOURCE_DIR) / "scripts" / "fake-element-server";
    const std::string make_cert = "/usr/bin/python3 '" + script.string() + "' --make-cert '" + dir.string() + "'";
    ASSERT_EQ(std::system(make_cert.c_str()), 0);
    ChildProcess element_server({"/usr/bin/python3", script.string(), "--cert", (dir / "cert.pem").string(), "--key",
                                 (dir / "key.pem").string(), "--file",
                                 std::string(CORVANE_TESTDATA_DIR) + "/tle/visual_2022.txt", "--port", "0"},
                                dir / "element-server");
    ASSERT_TRUE(element_server.started());
    const auto out = element_server.wait_for_output("\n", std::chrono::seconds(10));
    ASSERT_FALSE(out.empty()) << element_server.err();
    ::setenv("CORVANE_TLE_HOST", ("127.0.0.1:" + out.substr(0, out.find('\n'))).c_str(), 1);
    ::setenv("CORVANE_TLE_CA_FILE", (dir / "cert.pem").c_str(), 1);

    BackendOptions options;
    options.fetch_elements = nullptr;  // the real download
    options.compute_period = std::chrono::milliseconds(100);
    options.port = 0;
    options.stars = fixture_stars();
    Backend backend(options, 2, 1);
    backend.start();
    const auto listening = backend.wait_listening();
    ASSERT_TRUE(listening);
    const auto state = *backend.state();
    for (int i = 0; i < 1000 && state.tles->size() == 0; ++i) std::this_thread::sleep_for(10ms);

    HttpClient client(listening.value().port());
    EXPECT_EQ(client.request(http::verb::post, "/api/v1/tle/refresh").body(), R"({"tle_count":80})");
    // The next snapshots count them.
    auto counted = [&] {
        const auto snapshot = state.sky->current().snapshot;
        return snapshot ? snapshot->state.tle_count : 0;
    };
    for (int i = 0; i < 200 && counted() != 80; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(counted(), 80u);
    backend.stop();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace corvane::testing
