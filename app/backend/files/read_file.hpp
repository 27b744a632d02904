#pragma once
// Reading a whole file into memory.

#include <filesystem>
#include <string>

#include "corvane/result.hpp"

namespace corvane {

// Which step failed on which file, and the system's reason.
struct FileError {
    std::string operation;       // "open" or "read"
    std::filesystem::path path;
    std::string reason;          // e.g. "No such file or directory"

    // "open: data/stars.json: No such file or directory"
    std::string message() const { return operation + ": " + path.string() + ": " + reason; }
};

// Every byte of the file, as it is.
Result<std::string, FileError> read_whole_file(const std::filesystem::path& path);

}  // namespace corvane
