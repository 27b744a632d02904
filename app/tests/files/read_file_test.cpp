// Reading outside input: only regular files, never past a limit, never blocked by what a path names.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "backend/files/read_file.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class ReadRegularFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("corvane-read-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }

    fs::path dir_;
};

TEST_F(ReadRegularFile, ReadsUpToTheLimitAndRefusesOneByteMore) {
    const auto path = write("ten.txt", "0123456789");
    for (const std::uint64_t limit : {10u, 11u, 1000u}) {
        const auto text = read_regular_file(path, limit);
        ASSERT_TRUE(text) << limit << ": " << text.error().message();
        EXPECT_EQ(*text, "0123456789");
    }
    const auto refused = read_regular_file(path, 9);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().fault, FileFault::too_large);
    EXPECT_EQ(refused.error().message(), "read: " + path.string() + ": larger than 9 bytes");
    EXPECT_TRUE(read_regular_file(write("empty.txt", ""), 0));
}

TEST_F(ReadRegularFile, StampDescribesTheBytesRead) {
    const auto path = write("a.txt", "abc");
    const auto first = read_regular_file_stamped(path, 100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->stamp.size_bytes, 3u);
    EXPECT_EQ(stamp_of(path), first->stamp);
    write("a.txt", "abcd");
    EXPECT_NE(stamp_of(path), first->stamp);
    EXPECT_EQ(stamp_of(dir_ / "missing"), std::nullopt);
}

TEST_F(ReadRegularFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A sparse file: its size is over the limit although no byte of it was ever written.
    const fs::path huge = dir_ / "huge.json";
    { std::ofstream(huge) << ""; }
    fs::resize_file(huge, 64ull * 1024 * 1024 + 1);

    struct Case { fs::path path; FileFault fault; std::string reason; };
    for (const Case& c : {Case{fifo, FileFault::not_regular, "not a regular file"},
                          {"/dev/zero", FileFault::not_regular, "not a regular file"},
                          {"/dev/null", FileFault::not_regular, "not a regular file"},
                          {huge, FileFault::too_large, "larger than 64 MiB"},
                          {dir_, FileFault::system, "Is a directory"},
                          {dir_ / "missing", FileFault::system, "No such file or directory"}}) {
        const auto started = std::chrono::steady_clock::now();
        const auto text = read_regular_file(c.path, 64ull * 1024 * 1024);
        ASSERT_FALSE(text) << c.path;
        EXPECT_EQ(text.error().fault, c.fault) << c.path;
        EXPECT_EQ(text.error().reason, c.reason) << c.path;
        EXPECT_EQ(text.error().refused(), c.fault != FileFault::system) << c.path;
        // Generous: the point is that nothing is read whole or waited on.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.path;
    }
}

TEST(SizeText, NamesTheLargestWholeUnit) {
    struct Case { std::uint64_t bytes; const char* text; };
    for (const Case c : {Case{0, "0 bytes"}, {1, "1 byte"}, {1000, "1000 bytes"}, {1024, "1 KiB"},
                         {1536, "1536 bytes"}, {64ull << 20, "64 MiB"}, {(64ull << 20) + 1024, "65537 KiB"},
                         {2ull << 30, "2 GiB"}}) {
        EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
    }
}

}  // namespace
}  // namespace corvane
