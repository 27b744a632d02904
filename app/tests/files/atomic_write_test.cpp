// Replacing a file whole: the new bytes under the old name, owner-only, and nothing left
// behind whether the write succeeds or fails.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "backend/files/atomic_write.hpp"
#include "backend/files/file_lock.hpp"
#include "backend/files/read_file.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class AtomicWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvane-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }

    fs::path dir;
};

TEST_F(AtomicWriteTest, ReplacesTheFileOwnerOnlyAndLeavesNoTemporaryFile) {
    const fs::path file = dir / "settings.json";
    ASSERT_FALSE(write_file_atomically(file, "first"));
    ASSERT_FALSE(write_file_atomically(file, std::string(200000, 'x')));
    EXPECT_EQ(read_whole_file(file).value(), std::string(200000, 'x'));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicWriteTest, AFailedWriteNamesTheStepAndTheFileAndKeepsTheOldOne) {
    // No folder to put the temporary file in.
    const auto missing = write_file_atomically(dir / "absent" / "settings.json", "x");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->operation, "create");
    EXPECT_NE(missing->message().find("absent/settings.json.tmp-"), std::string::npos) << missing->message();

    // The target is a non-empty folder: the rename fails, the temporary file goes.
    const fs::path target = dir / "taken";
    fs::create_directories(target / "inside");
    const auto taken = write_file_atomically(target, "x");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->operation, "rename");
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicWriteTest, TheLockFileIsCreatedAndTheLockIsTakenAgainOnceReleased) {
    const fs::path lock_path = dir / "settings.json.lock";
    {
        auto lock = FileLock::acquire(lock_path);
        ASSERT_TRUE(lock) << lock.error().message();
    }
    auto again = FileLock::acquire(lock_path);
    EXPECT_TRUE(again);
    EXPECT_FALSE(FileLock::acquire(dir / "absent" / "x.lock"));
}

}  // namespace
}  // namespace corvane
