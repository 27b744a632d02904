// corvane-server: the backend without a window, for machines with no display and for tests.

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "backend/files/paths.hpp"
#include "backend/start_backend.hpp"
#include "logging/log.hpp"

namespace {

struct ServerArgs {
    std::optional<std::filesystem::path> static_dir;
    uint16_t port = corvane::kBackendPort;
};

constexpr std::string_view kUsage = "usage: corvane-server [--static DIR]\n";

std::optional<uint16_t> parse_port(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) return std::nullopt;
    return static_cast<uint16_t>(value);
}

// --port is internal: tests pass 0 for a free port.
std::optional<ServerArgs> parse_args(int argc, char** argv) {
    ServerArgs args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const std::string_view value = argv[++i];
        if (arg == "--static") {
            args.static_dir = std::filesystem::path(value);
        } else if (arg == "--port") {
            auto port = parse_port(value);
            if (!port) return std::nullopt;
            args.port = *port;
        } else {
            return std::nullopt;
        }
    }
    if (!args.static_dir) {
        if (auto dir = corvane::executable_dir()) args.static_dir = *dir / "static";
    }
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    if (!corvane::log::install(corvane::log::kMainDefaultFilter)) {
        std::cerr << "Unable to install global subscriber\n";
        return 101;
    }
    auto args = parse_args(argc, argv);
    if (!args) {
        std::cerr << kUsage;
        return 2;
    }

    // Snapshot documents are a few hundred KiB each; keeping such blocks in the heap instead of
    // mapping and unmapping them for every answer saves a page fault per 4 KiB written.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);

    // Block the stop signals before any thread exists, so only sigwait below receives them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    corvane::BackendOptions options;
    options.static_dir = args->static_dir;
    options.port = args->port;
    corvane::Backend backend(std::move(options));
    backend.start();
    auto listening = backend.wait_listening();
    if (!listening) {
        std::cerr << "corvane-server: cannot serve on 127.0.0.1:" << args->port << '\n';
        return 1;
    }
    std::cout << "corvane-server: open http://" << listening.value().address().to_string() << ':'
              << listening.value().port() << "/ in a browser" << std::endl;

    int received = 0;
    sigwait(&stop_signals, &received);
    // An element download in progress cannot be interrupted; it must not hold up the exit.
    auto stopping = std::async(std::launch::async, [&backend] { backend.stop(); });
    if (stopping.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        std::fflush(stdout);
        std::_Exit(0);
    }
    return 0;
}
