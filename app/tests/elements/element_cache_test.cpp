#include <gtest/gtest.h>

#include "backend/elements/element_cache.hpp"

namespace corvane {
namespace {

TEST(ElementCacheNames, ReadableAndDistinctPerSource) {
    const ElementCache cache("/cache");
    EXPECT_EQ(cache.file_for("group:visual").parent_path(), "/cache");
    const std::string visual = cache.file_for("group:visual").filename().string();
    EXPECT_TRUE(visual.starts_with("group_visual-")) << visual;
    EXPECT_TRUE(visual.ends_with(".elements")) << visual;
    // Sources that read alike once their odd characters are replaced still get files of their own.
    EXPECT_NE(cache.file_for("group:a.b"), cache.file_for("group:a_b"));
    EXPECT_EQ(cache.file_for("https://example.org/../../etc/passwd").parent_path(), "/cache");
    EXPECT_EQ(cache.file_for("group:visual"), ElementCache("/cache").file_for("group:visual"));
}

}  // namespace
}  // namespace corvane
