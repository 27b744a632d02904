#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "backend/elements/tle_fetch.hpp"
#include "backend/files/read_file.hpp"
#include "corvane/tle_text.hpp"

extern char** environ;

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kScript = CORVANE_SOURCE_DIR "/scripts/fake-element-server";
const std::string kVisual = CORVANE_TESTDATA_DIR "/tle/visual_2022.txt";

std::vector<std::string> names(const ElementList& sets) {
    std::vector<std::string> out;
    for (const auto& s : sets) out.push_back(s.name);
    return out;
}

// One run of scripts/fake-element-server on 127.0.0.1, stopped when this goes.
class FakeServer {
public:
    FakeServer(const fs::path& cert_dir, std::vector<std::string> options) {
        std::vector<std::string> args = {"/usr/bin/python3", kScript, "--cert", (cert_dir / "cert.pem").string(),
                                         "--key", (cert_dir / "key.pem").string()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(out[0]);
            return;
        }
        // The server prints its port once it listens.
        FILE* from_server = ::fdopen(out[0], "r");
        char line[32] = {};
        if (std::fgets(line, sizeof line, from_server) != nullptr) port_ = std::atoi(line);
        std::fclose(from_server);
    }
    ~FakeServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

class FetchTles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cert_dir_ = fs::temp_directory_path() / ("corvane-tle-" + std::to_string(::getpid()));
        fs::create_directories(cert_dir_);
        const std::string command = "/usr/bin/python3 '" + kScript + "' --make-cert '" + cert_dir_.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { fs::remove_all(cert_dir_); }

    // Runs the server with these options and fetches from it once.
    Result<ElementList, std::string> fetch_from(std::vector<std::string> options, TleSource source = {}) {
        FakeServer server(cert_dir_, std::move(options));
        EXPECT_GT(server.port(), 0) << "fake element server did not start";
        source.host = "localhost:" + std::to_string(server.port());
        if (source.ca_file.empty()) source.ca_file = (cert_dir_ / "cert.pem").string();
        return fetch_tles(source);
    }

    fs::path write(const std::string& name, const std::string& text) {
        const fs::path path = cert_dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static fs::path cert_dir_;
};

fs::path FetchTles::cert_dir_;

TEST_F(FetchTles, GoodAnswerGivesEverySet) {
    const auto sets = fetch_from({"--file", kVisual});
    ASSERT_TRUE(sets) << sets.error();
    ASSERT_EQ(sets->size(), 80u);
    EXPECT_EQ(sets->front().name, "ISS (ZARYA)");
    EXPECT_EQ(sets->front().set.catalog_number, 25544);
    EXPECT_EQ(names(*sets), names(parse_element_text(read_whole_file(kVisual).value())));
}

TEST_F(FetchTles, LineEndingsAndBlankLinesDoNotMatter) {
    const std::string plain = read_whole_file(kVisual).value();
    std::string spaced;
    std::stringstream in(plain);
    int n = 0;
    for (std::string line; std::getline(in, line); ++n) {
        spaced += line + "\n";
        if (n % 3 == 2) spaced += (n % 2 ? "\n" : "   \t \n");
    }
    const auto expected = names(parse_element_text(plain));
    struct Case { const char* what; std::vector<std::string> options; };
    for (const Case& c : {Case{"crlf", {"--file", kVisual, "--crlf"}},
                          {"blank lines", {"--file", write("spaced.txt", spaced).string()}},
                          {"both", {"--file", write("spaced.txt", spaced).string(), "--crlf"}}}) {
        const auto sets = fetch_from(c.options);
        ASSERT_TRUE(sets) << c.what << ": " << sets.error();
        EXPECT_EQ(names(*sets), expected) << c.what;
    }
}

TEST_F(FetchTles, BadAnswersAreErrors) {
    const std::string page = "<html><body><h1>Not Found</h1></body></html>\n";
    struct Case { const char* what; std::vector<std::string> options; const char* error; };
    for (const Case& c : {
             Case{"404 page", {"--status", "404", "--file", write("404.html", page).string()}, "HTTP status 404"},
             {"404 with element sets", {"--status", "404", "--file", kVisual}, "HTTP status 404"},
             {"500", {"--status", "500"}, "HTTP status 500"},
             {"empty body", {}, "no element sets"},
             {"heading line", {"--file", write("heading.txt", "VISUAL GROUP\n" + read_whole_file(kVisual).value()).string()},
              "no element sets"},
         }) {
        const auto sets = fetch_from(c.options);
        ASSERT_FALSE(sets) << c.what;
        EXPECT_NE(sets.error().find(c.error), std::string::npos) << c.what << ": " << sets.error();
    }
}

TEST_F(FetchTles, ConnectionRefusedIsAnError) {
    // A port that was free a moment ago and has no listener now.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);

    TleSource source;
    source.host = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    const auto sets = fetch_tles(source);
    ASSERT_FALSE(sets);
    EXPECT_NE(sets.error().find("connect"), std::string::npos) << sets.error();
}

TEST_F(FetchTles, AServerThatNeverAnswersTimesOut) {
    TleSource source;
    source.total_timeout = 1500ms;
    const auto sets = fetch_from({"--hang", "--file", kVisual}, source);
    ASSERT_FALSE(sets);
    EXPECT_NE(sets.error().find("Timeout"), std::string::npos) << sets.error();
}

TEST_F(FetchTles, TheTestCertificateIsNotTrustedWithoutTheExtraFile) {
    FakeServer server(cert_dir_, {"--file", kVisual});
    TleSource source;
    source.host = "localhost:" + std::to_string(server.port());
    const auto sets = fetch_tles(source);
    ASSERT_FALSE(sets);
    EXPECT_NE(sets.error().find("certificate"), std::string::npos) << sets.error();
}

TEST(TleSource, SettingsComeFromTheEnvironment) {
    struct Case { const char* host; const char* ca; std::string url; std::string ca_file; };
    for (const Case& c : {Case{nullptr, nullptr, "https://celestrak.org/NORAD/elements/gp.php?GROUP=visual&FORMAT=tle", ""},
                          {"", "", "https://celestrak.org/NORAD/elements/gp.php?GROUP=visual&FORMAT=tle", ""},
                          {"127.0.0.1:8443", "/tmp/ca.pem",
                           "https://127.0.0.1:8443/NORAD/elements/gp.php?GROUP=visual&FORMAT=tle", "/tmp/ca.pem"}}) {
        c.host ? ::setenv("CORVANE_TLE_HOST", c.host, 1) : ::unsetenv("CORVANE_TLE_HOST");
        c.ca ? ::setenv("CORVANE_TLE_CA_FILE", c.ca, 1) : ::unsetenv("CORVANE_TLE_CA_FILE");
        const TleSource source = TleSource::from_environment();
        EXPECT_EQ(source.url(), c.url);
        EXPECT_EQ(source.ca_file, c.ca_file);
        EXPECT_EQ(source.connect_timeout, 30s);
        EXPECT_EQ(source.total_timeout, 120s);
    }
    ::unsetenv("CORVANE_TLE_HOST");
    ::unsetenv("CORVANE_TLE_CA_FILE");
}

}  // namespace
}  // namespace corvane
