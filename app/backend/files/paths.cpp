#include "backend/files/paths.hpp"

#include <cstdlib>
#include <system_error>

namespace corvane {

std::optional<std::filesystem::path> executable_dir() {
    std::error_code ec;
    // The kernel's link already names the file with every symbolic link resolved.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return std::nullopt;
    return exe.parent_path();
}

std::optional<std::filesystem::path> user_config_dir() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::filesystem::path(config) / "corvane-tracker";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".config" / "corvane-tracker";
    return std::nullopt;
}

}  // namespace corvane
