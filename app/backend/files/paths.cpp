#include "backend/files/paths.hpp"

#include <system_error>

namespace corvane {

std::optional<std::filesystem::path> executable_dir() {
    std::error_code ec;
    // The kernel's link already names the file with every symbolic link resolved.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return std::nullopt;
    return exe.parent_path();
}

}  // namespace corvane
