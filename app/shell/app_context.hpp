#pragma once
// What the window needs at start, built once from the fixed configuration.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <optional>
#include <string>

#include "corvane/result.hpp"
#include "shell/app_config.hpp"
#include "shell/gobject_ptr.hpp"

namespace corvane::shell {

struct AppContext {
    const AppConfig* config = nullptr;
    std::string content_security_policy;
    std::optional<std::filesystem::path> resource_dir;  // the executable's directory, if known
    std::optional<std::filesystem::path> page_dir;      // resource_dir/static; existence not checked
    GObjectPtr<GdkPixbuf> window_icon;                  // default_icon, or a plain square of its colour
};

// Fails only on a configuration that cannot work (an unusable analytics origin).
Result<AppContext, std::string> build_app_context(const AppConfig& config,
                                                  std::optional<std::filesystem::path> resource_dir);

// The default icon as drawn: a square of default_icon_rgb, fully opaque.
GObjectPtr<GdkPixbuf> plain_icon(const AppConfig& config);

}  // namespace corvane::shell
