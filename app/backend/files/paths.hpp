#pragma once
// Where the running program lives: the resource files sit beside the executable.

#include <filesystem>
#include <optional>

namespace corvane {

// The directory of the running executable, symbolic links resolved; nullopt when the
// system cannot tell or the path has no parent.
std::optional<std::filesystem::path> executable_dir();

}  // namespace corvane
