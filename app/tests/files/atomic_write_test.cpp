#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "backend/files/atomic_write.hpp"
#include "backend/files/read_file.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("corvane-atomic-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_)) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

TEST_F(AtomicWrite, ReplacesTheWholeFileAndLeavesNothingElse) {
    const fs::path file = dir_ / "sets.elements";
    ASSERT_EQ(write_file_atomically(file, std::string(100'000, 'a')), std::nullopt);
    ASSERT_EQ(write_file_atomically(file, "short"), std::nullopt);
    EXPECT_EQ(read_whole_file(file).value(), "short");
    EXPECT_EQ(names(), std::vector<std::string>{"sets.elements"});
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(AtomicWrite, AFailureNamesItsStepAndKeepsTheOldFile) {
    const auto missing = write_file_atomically(dir_ / "no-such-folder" / "x", "bytes");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->operation, "create");
    EXPECT_NE(missing->message().find("no-such-folder/x"), std::string::npos) << missing->message();

    // A directory in the way cannot be replaced by a file.
    fs::create_directory(dir_ / "taken");
    const auto taken = write_file_atomically(dir_ / "taken", "bytes");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->operation, "rename");
    EXPECT_EQ(names(), std::vector<std::string>{"taken"});
}

}  // namespace
}  // namespace corvane
