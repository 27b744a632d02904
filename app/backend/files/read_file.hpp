#pragma once
// Reading a whole file into memory, and reading outside input under a size limit.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "corvane/result.hpp"

namespace corvane {

// Why a file was not read. A refusal is our own decision about a file that exists.
enum class FileFault {
    system,       // the operating system's error (missing, no permission, a directory, ...)
    not_regular,  // a FIFO, a device, a socket: no end to rely on
    too_large,    // over the caller's limit
};

// Which step failed on which file, and the reason.
struct FileError {
    std::string operation;       // "open", "stat" or "read"
    std::filesystem::path path;
    std::string reason;          // e.g. "No such file or directory", "larger than 64 MiB"
    FileFault fault = FileFault::system;

    // A failed system call on the file, with the reason that its errno value `error` names.
    static FileError from_errno(std::string step, std::filesystem::path file, int error);

    // "open: data/stars.json: No such file or directory"
    std::string message() const { return operation + ": " + path.string() + ": " + reason; }
    bool refused() const { return fault != FileFault::system; }
};

// What tells one version of a file from another: a change of content changes one of these.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size_bytes = 0;
    std::int64_t modified_ns = 0;  // since the epoch

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct FileContents {
    std::string bytes;
    FileStamp stamp;  // of the descriptor that was read
};

// Every byte of the file, as it is. For the program's own and the tests' files; outside
// input goes through read_regular_file.
Result<std::string, FileError> read_whole_file(const std::filesystem::path& path);

// A regular file of at most max_bytes, read whole. Anything else is refused before a byte is
// read: a FIFO neither blocks the open nor the read, a device never fills memory, and a file
// that grows past the limit while it is read is refused too.
Result<FileContents, FileError> read_regular_file_stamped(const std::filesystem::path& path,
                                                          std::uint64_t max_bytes);
Result<std::string, FileError> read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes);

// The stamp of the file a path names now (symbolic links followed), or nothing.
std::optional<FileStamp> stamp_of(const std::filesystem::path& path);

// "64 MiB", "512 KiB", "1000 bytes": a limit as a person reads it.
std::string size_text(std::uint64_t bytes);

}  // namespace corvane
