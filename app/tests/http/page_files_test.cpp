// The page's files from memory: kept while unchanged, read anew once changed, within a bound.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "backend/http/page_files.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class PageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("corvane-page-files-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        root_ = fs::canonical(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / name, std::ios::binary | std::ios::trunc) << text;
    }

    fs::path root_;
};

TEST_F(PageFilesTest, KeepsAFileUntilItChanges) {
    write("app.js", "export {};");
    PageFiles files(root_);
    const auto first = files.find("/app.js");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first->bytes, "export {};");
    EXPECT_EQ(first->content_type, "text/javascript");
    EXPECT_EQ(first->etag.front(), '"');
    EXPECT_EQ(first->etag.back(), '"');
    // The same bytes in memory, not a second read.
    const auto again = files.find("/app.js");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes.get(), first->bytes.get());
    EXPECT_EQ(again->etag, first->etag);
    EXPECT_EQ(files.cached_bytes(), 10u);

    // A new version is read and gets a new validator, even with the same length.
    write("app.js", "export{x};");
    const auto changed = files.find("/app.js");
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed->bytes, "export{x};");
    EXPECT_NE(changed->etag, first->etag);
    EXPECT_EQ(files.cached_bytes(), 10u);

    fs::remove(root_ / "app.js");
    EXPECT_FALSE(files.find("/app.js"));
    EXPECT_FALSE(files.find("/../etc/passwd"));
}

TEST_F(PageFilesTest, KeepsNoMoreThanItsBound) {
    PageFileLimits limits;
    limits.cache_max_bytes = 25;
    limits.cached_file_max_bytes = 12;
    limits.file_max_bytes = 20;
    write("a", std::string(10, 'a'));
    write("b", std::string(10, 'b'));
    write("c", std::string(10, 'c'));
    write("big", std::string(15, 'B'));
    write("huge", std::string(21, 'H'));
    PageFiles files(root_, limits);

    ASSERT_TRUE(files.find("/a"));
    ASSERT_TRUE(files.find("/b"));
    EXPECT_EQ(files.cached_bytes(), 20u);
    ASSERT_TRUE(files.find("/a"));  // now the most recently used
    ASSERT_TRUE(files.find("/c"));  // "b" makes room
    EXPECT_EQ(files.cached_bytes(), 20u);
    const auto a = files.find("/a");
    EXPECT_EQ(files.find("/a")->bytes.get(), a->bytes.get());

    // Served, but read each time rather than kept.
    const auto big = files.find("/big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->bytes->size(), 15u);
    EXPECT_NE(files.find("/big")->bytes.get(), big->bytes.get());
    EXPECT_LE(files.cached_bytes(), 25u);
    // Over the limit for any page file: not served.
    EXPECT_FALSE(files.find("/huge"));
}

TEST(StillCurrent, EntityTagsFirstThenTheDate) {
    PageFile file;
    file.etag = "\"1-a-b\"";
    file.modified_s = 1'000'000;
    const std::int64_t now = 2'000'000;
    const char* at = "Mon, 12 Jan 1970 13:46:40 GMT";      // 1,000,000
    const char* before = "Mon, 12 Jan 1970 13:46:39 GMT";  // a second earlier
    const char* future = "Sat, 24 Jan 1970 03:33:21 GMT";  // after now
    struct Case { std::optional<std::string_view> none_match; std::optional<std::string_view> since; bool current; };
    for (const Case& c : {Case{std::nullopt, std::nullopt, false},
                          {"\"1-a-b\"", std::nullopt, true},
                          {"W/\"1-a-b\"", std::nullopt, true},
                          {"\"x\", \"1-a-b\"", std::nullopt, true},
                          {"*", std::nullopt, true},
                          {"\"1-a-c\"", std::nullopt, false},
                          {"1-a-b", std::nullopt, false},
                          {"", std::nullopt, false},
                          // A tag that does not match decides, whatever the date says.
                          {"\"other\"", at, false},
                          {std::nullopt, at, true},
                          {std::nullopt, before, false},
                          {std::nullopt, future, false},
                          {std::nullopt, "not a date", false}}) {
        EXPECT_EQ(still_current(file, c.none_match, c.since, now), c.current)
            << (c.none_match ? *c.none_match : "-") << " / " << (c.since ? *c.since : "-");
    }
}

}  // namespace
}  // namespace corvane
