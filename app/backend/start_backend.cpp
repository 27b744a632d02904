#include "backend/start_backend.hpp"

#include <algorithm>
#include <exception>

#include "backend/files/paths.hpp"
#include "backend/http/router.hpp"
#include "backend/http/server.hpp"
#include "backend/sky/compute_loop.hpp"
#include "backend/stars/star_catalog.hpp"
#include "logging/log.hpp"

namespace corvane {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

std::string address_text(const tcp::endpoint& endpoint) {
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

// Opens, binds and listens; the error names the operating system's reason.
boost::system::error_code open_and_bind(tcp::acceptor& acceptor, const tcp::endpoint& endpoint) {
    boost::system::error_code ec;
    if (acceptor.open(endpoint.protocol(), ec)) return ec;
    if (acceptor.set_option(tcp::acceptor::reuse_address(true), ec)) return ec;
    acceptor.bind(endpoint, ec);
    return ec;
}

// "bind: Address already in use": the end of the backend task, on standard error.
void report_fatal(std::string_view what, const std::string& reason) { log::fatal(std::string(what) + ": " + reason); }

unsigned default_threads() { return std::max(2u, std::thread::hardware_concurrency()); }

ElementServiceSettings element_settings(const BackendOptions& options) {
    ElementServiceSettings settings;
    settings.sources = options.element_sources ? *options.element_sources : element_sources_from_environment();
    settings.cache_dir = options.element_cache_dir;
    if (!settings.cache_dir) {
        if (auto cache = user_cache_dir()) settings.cache_dir = *cache / "elements";
    }
    settings.cancel = options.stopping;
    if (options.fetch_elements) {
        settings.fetch = options.fetch_elements;
    } else {
        // The settings are read once, at start.
        TleSource service = TleSource::from_environment();
        service.cancel = options.stopping;
        settings.fetch = element_source_fetch(std::move(service));
    }
    settings.period = options.element_refresh_period;
    return settings;
}

}  // namespace

asio::awaitable<void> start_backend(BackendOptions options) {
    const auto executor = co_await asio::this_coro::executor;
    auto listen_failed = [&](const std::string& reason) {
        report_fatal("bind", reason);
        if (options.on_listen) options.on_listen(fail("bind: " + reason));
    };

    auto observer = std::make_shared<ObserverCell>(Observer::atlanta());
    auto stars = options.stars ? options.stars : std::make_shared<const std::vector<Star>>(load_stars());
    auto store = std::make_shared<ElementStore>();
    auto compute = options.compute ? options.compute : std::make_shared<asio::thread_pool>(default_threads());

    auto elements = std::make_shared<ElementService>(store, element_settings(options));
    // The cache first, so that the first snapshot has satellites with or without a network.
    elements->load_cache();
    auto downloads = options.downloads ? options.downloads : std::make_shared<asio::thread_pool>(1);
    // The pool is shared by reference counting, so the loop's work never outlives it.
    asio::co_spawn(
        executor,
        [elements, downloads]() -> asio::awaitable<void> { co_await element_refresh_loop(elements, *downloads); },
        asio::detached);

    auto channel = std::make_shared<SnapshotChannel>();
    AppState state{observer, stars, store, channel, elements};
    if (options.on_state) options.on_state(state);

    ComputeLoopSettings compute_settings;
    compute_settings.period = options.compute_period;
    compute_settings.first_delay = options.first_compute_delay;
    asio::co_spawn(executor, sky_compute_loop({observer, stars, store, channel, compute}, compute_settings),
                   asio::detached);

    boost::system::error_code ec;
    const auto address = asio::ip::make_address(options.bind_address, ec);
    if (ec) {
        listen_failed(ec.message());
        co_return;
    }
    tcp::endpoint endpoint(address, options.port);
    tcp::acceptor acceptor(executor);
    // A free port (tests) is only known once bound; the fixed port binds after the log line.
    if (options.port == 0) {
        if (auto bind_ec = open_and_bind(acceptor, endpoint)) {
            listen_failed(bind_ec.message());
            co_return;
        }
        endpoint = acceptor.local_endpoint();
    }

    auto router = std::make_shared<const Router>(
        build_router({observer, store, channel, compute, elements}, options.static_dir, endpoint.port()));

    log::info("embedded backend listening", {{"addr", address_text(endpoint)}});
    if (!acceptor.is_open()) {
        if (auto bind_ec = open_and_bind(acceptor, endpoint)) {
            listen_failed(bind_ec.message());
            co_return;
        }
    }
    if (acceptor.listen(asio::socket_base::max_listen_connections, ec)) {
        listen_failed(ec.message());
        co_return;
    }
    if (options.on_listen) options.on_listen(acceptor.local_endpoint());

    SessionSettings session_settings;
    session_settings.stream_keep_alive = options.keep_alive;
    try {
        co_await serve_http(acceptor, router, channel, session_settings);
    } catch (const boost::system::system_error& error) {
        report_fatal("serve", error.code().message());
    } catch (const std::exception& error) {
        report_fatal("serve", error.what());
    }
}

Backend::Backend(BackendOptions options, unsigned io_threads, unsigned compute_threads)
    : options_(std::move(options)),
      io_thread_count_(io_threads ? io_threads : default_threads()),
      io_(std::make_unique<asio::io_context>(static_cast<int>(io_thread_count_))),
      compute_(std::make_unique<asio::thread_pool>(compute_threads ? compute_threads : default_threads())),
      downloads_(std::make_unique<asio::thread_pool>(1)),
      listen_future_(listen_promise_.get_future().share()) {}

Backend::~Backend() {
    stop();
    // The pools first, while the io_context their leftover work refers to still exists.
    compute_.reset();
    downloads_.reset();
    state_.reset();
    io_.reset();
}

void Backend::start() {
    if (started_) return;
    started_ = true;

    BackendOptions options = options_;
    // The pools are owned here; the loops and the router only borrow them, so stopping never waits on a task.
    options.compute = std::shared_ptr<asio::thread_pool>(compute_.get(), [](asio::thread_pool*) {});
    options.downloads = std::shared_ptr<asio::thread_pool>(downloads_.get(), [](asio::thread_pool*) {});
    options.stopping = stopping_;
    options.on_state = [this, user = options_.on_state](const AppState& state) {
        {
            std::lock_guard lock(state_mutex_);
            state_ = state;
        }
        if (user) user(state);
    };
    options.on_listen = [this, user = options_.on_listen](const ListenOutcome& outcome) {
        {
            std::lock_guard lock(state_mutex_);
            if (listen_reported_) return;
            listen_reported_ = true;
        }
        listen_promise_.set_value(outcome);
        if (user) user(outcome);
    };
    auto on_listen = options.on_listen;
    asio::co_spawn(*io_, start_backend(std::move(options)), [on_listen](std::exception_ptr error) {
        // Start-up itself failed (the catalogue, for example): nothing will listen.
        if (!error) return;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            report_fatal("serve", e.what());
            on_listen(fail(std::string("serve: ") + e.what()));
        }
    });
    for (unsigned i = 0; i < io_thread_count_; ++i) {
        threads_.emplace_back([this] { io_->run(); });
    }
}

ListenOutcome Backend::wait_listening() { return listen_future_.get(); }

std::optional<AppState> Backend::state() const {
    std::lock_guard lock(state_mutex_);
    return state_;
}

void Backend::stop() {
    if (stopped_) return;
    stopped_ = true;
    // A download in progress gives up within about a second.
    stopping_->store(true);
    io_->stop();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    compute_->stop();
    compute_->join();
    downloads_->stop();
    downloads_->join();
}

}  // namespace corvane
