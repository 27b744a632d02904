#include "shell/app_context.hpp"

#include <system_error>

namespace corvane::shell {

GObjectPtr<GdkPixbuf> plain_icon(const AppConfig& config) {
    const int size = config.default_icon_size_px;
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size));
    if (pixbuf) gdk_pixbuf_fill(pixbuf.get(), (static_cast<guint32>(config.default_icon_rgb) << 8) | 0xffu);
    return pixbuf;
}

namespace {

GObjectPtr<GdkPixbuf> load_icon(const AppConfig& config, const std::optional<std::filesystem::path>& dir) {
    if (dir) {
        const std::filesystem::path file = *dir / std::string(config.default_icon);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
            GError* raw = nullptr;
            auto pixbuf = adopt(gdk_pixbuf_new_from_file(file.c_str(), &raw));
            GErrorPtr error(raw);
            if (pixbuf) return pixbuf;
        }
    }
    // The icon file is a copy of this same square; without it the window still gets its icon.
    return plain_icon(config);
}

}  // namespace

Result<AppContext, std::string> build_app_context(const AppConfig& config,
                                                  std::optional<std::filesystem::path> resource_dir) {
    if (!valid_analytics_origin(config.analytics_origin))
        return fail(std::string("analytics origin is not an https origin: ") +
                    std::string(config.analytics_origin));
    AppContext context;
    context.config = &config;
    context.content_security_policy = content_security_policy(config);
    context.resource_dir = std::move(resource_dir);
    if (context.resource_dir) context.page_dir = *context.resource_dir / "static";
    context.window_icon = load_icon(config, context.resource_dir);
    return context;
}

}  // namespace corvane::shell
