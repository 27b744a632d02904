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

std::optional<std::filesystem::path> user_cache_dir() {
    const auto absolute = [](const char* value) -> std::optional<std::filesystem::path> {
        if (value == nullptr || *value != '/') return std::nullopt;
        return std::filesystem::path(value);
    };
    if (auto cache = absolute(std::getenv("XDG_CACHE_HOME"))) return *cache / "corvane-tracker";
    if (auto home = absolute(std::getenv("HOME"))) return *home / ".cache" / "corvane-tracker";
    return std::nullopt;
}

}  // namespace corvane
