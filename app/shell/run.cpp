#include "shell/run.hpp"

#include "backend/runtime/asio.hpp"

#include <curl/curl.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "backend/files/paths.hpp"
#include "backend/start_backend.hpp"
#include "logging/log.hpp"
#include "shell/app_context.hpp"
#include "shell/large_stack_thread.hpp"
#include "shell/main_window.hpp"
#include "shell/readiness.hpp"

namespace corvane::shell {

namespace {

[[noreturn]] void fatal(std::string_view message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::exit(101);
}

// WebKitWebDriver starts the program with this set in its environment.
bool automation_requested() {
    const char* value = std::getenv("CORVANE_AUTOMATION");
    return value && *value && std::string_view(value) != "0";
}

AppContext build_context_or_exit() {
    std::optional<Result<AppContext, std::string>> built;
    // The context is built off the main thread on a stack of its own size, as it always has been.
    auto thread = run_on_thread_with_stack(kContextStackBytes, "create-context", [&] {
        built.emplace(build_app_context(kAppConfig, executable_dir()));
    });
    if (!thread) fatal("unable to create thread with 8MiB stack: " + thread.error());
    if (!built->ok()) {
        std::fprintf(stderr, "the generated application context failed during its creation: %s\n",
                     built->error().c_str());
        std::exit(101);
    }
    return std::move(*built).value();
}

}  // namespace

void run() {
    // Entered through main, logging is already installed and this changes nothing.
    log::install(log::kRunDefaultFilter);

    AppContext context = build_context_or_exit();

    // The X class matches the desktop entry's StartupWMClass, so docks group the window with it.
    g_set_prgname(std::string(kAppConfig.identifier).c_str());
    gdk_set_program_class(std::string(kAppConfig.identifier).c_str());
    g_set_application_name(std::string(kAppConfig.window.title).c_str());
    if (!gtk_init_check(nullptr, nullptr)) fatal("error while running the application: cannot open the display");
    gtk_window_set_default_icon(context.window_icon.get());

    curl_global_init(CURL_GLOBAL_DEFAULT);

    // The backend runs on its own threads until the window closes.
    BackendOptions options;
    options.static_dir = context.page_dir;
    Backend backend(std::move(options));
    backend.start();

    // The window's first request must not reach the backend before it answers.
    wait_for_backend();

    const bool automation = automation_requested();
    MainWindow window(context, automation);
    window.show();
    // Under WebDriver the session navigates; a load of our own would race with it.
    if (!automation) window.load(kAppConfig.window.url);

    gtk_main();

    // Closing the window ends the application. The backend stops in order: its listener,
    // connections and streams are closed and its threads joined (the watchdog is the last
    // resort). The toolkit's own threads are not ours to join, so the process then ends
    // without running destructors under them.
    stop_or_exit(backend, std::chrono::seconds(2));
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

}  // namespace corvane::shell
