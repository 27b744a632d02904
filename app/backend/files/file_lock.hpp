#pragma once
// An exclusive advisory lock on a lock file, held for as long as the value lives. Processes
// that take the same lock file take turns; the lock goes with the process if it dies.

#include <filesystem>

#include "backend/files/read_file.hpp"
#include "corvane/result.hpp"

namespace corvane {

class FileLock {
public:
    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Creates the lock file (mode 0600) when it is missing, then waits for the lock.
    static Result<FileLock, FileError> acquire(const std::filesystem::path& path);

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace corvane
