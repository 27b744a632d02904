#pragma once
// The page directory: request paths to files inside it, never outside.

#include <filesystem>
#include <optional>
#include <string_view>

namespace corvane {

// Content type by file extension (letter case ignored); application/octet-stream otherwise.
std::string_view content_type_for(const std::filesystem::path& file);

// The regular file that a request path names under root (a canonical directory path), or
// nothing. A directory stands for its index.html. Refused: ".." segments, escapes that
// decode to '/', '\' or NUL, invalid UTF-8, and anything whose real location (symbolic links
// followed) is not inside root.
std::optional<std::filesystem::path> resolve_static_path(const std::filesystem::path& root,
                                                         std::string_view request_path);

}  // namespace corvane
