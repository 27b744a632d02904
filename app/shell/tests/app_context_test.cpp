#include "shell/app_context.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace corvane::shell {
namespace {

namespace fs = std::filesystem;

// Every pixel opaque and of the configured colour.
void expect_plain(GdkPixbuf* pixbuf, const AppConfig& config) {
    ASSERT_NE(pixbuf, nullptr);
    const int size = config.default_icon_size_px;
    ASSERT_EQ(gdk_pixbuf_get_width(pixbuf), size);
    ASSERT_EQ(gdk_pixbuf_get_height(pixbuf), size);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const unsigned rgb = config.default_icon_rgb;
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const guchar* p = pixels + y * stride + x * 4;
            wrong += p[0] != ((rgb >> 16) & 0xff) || p[1] != ((rgb >> 8) & 0xff) || p[2] != (rgb & 0xff) ||
                     p[3] != 0xff;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(AppContext, CommittedWindowIconIsThePlainSquare) {
    auto context = build_app_context(kAppConfig, fs::path(CORVANE_SOURCE_DIR) / "app");
    ASSERT_TRUE(context.ok()) << context.error();
    expect_plain(context->window_icon.get(), kAppConfig);
}

TEST(AppContext, PageDirFollowsTheResourceDir) {
    struct Case {
        std::optional<fs::path> resource_dir;
        std::optional<fs::path> page_dir;
    };
    for (const Case& c : {Case{fs::path("/opt/nowhere"), fs::path("/opt/nowhere/static")},
                          Case{std::nullopt, std::nullopt}}) {
        auto context = build_app_context(kAppConfig, c.resource_dir);
        ASSERT_TRUE(context.ok()) << context.error();
        EXPECT_EQ(context->page_dir, c.page_dir);
        // Without its file the window still gets the same icon.
        expect_plain(context->window_icon.get(), kAppConfig);
    }
}

TEST(AppContext, RefusesAnUnusableAnalyticsOrigin) {
    AppConfig config = kAppConfig;
    config.analytics_origin = "http://stats.example.net";
    auto context = build_app_context(config, std::nullopt);
    ASSERT_FALSE(context.ok());
    EXPECT_NE(context.error().find("http://stats.example.net"), std::string::npos);
}

}  // namespace
}  // namespace corvane::shell
