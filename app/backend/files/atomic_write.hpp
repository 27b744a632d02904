#pragma once
// Replacing a file as a whole: readers see the old bytes or the new, never a part.

#include <filesystem>
#include <optional>
#include <string_view>

#include "backend/files/read_file.hpp"

namespace corvane {

// Writes the bytes to a temporary file in the same folder, flushes them to the disk and
// renames the temporary file over `path`; the folder must exist. The failure names the
// step ("create", "write", "sync", "rename") and the file; nothing when the file was
// replaced. A failed write leaves the previous file as it was and no temporary file.
std::optional<FileError> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace corvane
